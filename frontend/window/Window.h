#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Math.h"

struct SDL_Window;

namespace frontend {

/// What the window asks of the display.
struct WindowConfig {
    std::string title = "Car Factory";
    int width = 1280;
    int height = 720;
    /// Wait for the display's refresh between frames, where the display offers it.
    bool vsync = true;
};

/// An SDL window with an OpenGL 3.3 core context, current on the calling thread from Open
/// until it is destroyed. GL functions come through libepoxy.
class Window {
public:
    /// Opens the window; null with the reason when there is no display or no GL 3.3.
    static std::unique_ptr<Window> Open(const WindowConfig& config, std::string* error);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    /// Size of the drawing surface in pixels (larger than the window size on dense screens).
    engine::Vec2 DrawableSize() const;
    /// Size of the window in the units of its mouse events.
    engine::Vec2 WindowSize() const;
    /// A mouse position in window units (origin top-left, y down) in drawing pixels with the
    /// origin bottom-left and y up, the space of the pointer and the cameras.
    engine::Vec2 ToPixels(float x, float y) const;
    /// Whether buffer swaps wait for the display's refresh.
    bool HasVsync() const { return vsync_; }
    std::uint32_t Id() const;

    /// Full screen on the window's display, or back to a window; false with the reason when the
    /// display will not.
    bool SetFullScreen(bool on, std::string* error);
    bool FullScreen() const;

    /// Shows the frame drawn into the back buffer.
    void Swap();
    /// The back buffer's pixels, RGBA rows from the bottom up.
    std::vector<std::uint8_t> ReadBackBuffer(int* width, int* height) const;

    SDL_Window* Handle() const { return window_; }

#ifdef __EMSCRIPTEN__
    /// Sizes the canvas's backing store to `scale` (0 to 1) of the window's drawing pixels;
    /// the browser stretches it over the page. DrawableSize is the backing store's size.
    void ScaleBackingStore(float scale);
#endif

private:
    Window() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    bool vsync_ = false;
};

/// Writes RGBA rows (bottom row first, as read back from the frame buffer) to a PNG file of
/// RGB. The rows are compressed in `bands` bands side by side (0: one for each core the process
/// may use, up to four, none of fewer than 32 rows).
bool WritePng(const std::string& path, int width, int height,
              std::vector<std::uint8_t> rgbaBottomUp, std::string* error, int bands = 0);

}  // namespace frontend
