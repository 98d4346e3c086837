#pragma once

#include <utility>
#include <vector>

#include "frontend/window/Layout.h"
#include "packages/adsdk/AdOverlay.h"

struct ImDrawList;
struct ImFont;

namespace frontend {

/// Draws one visible ad as a card: a banner at its rectangle, a full-screen ad as a card over
/// a darkened window with its countdown line. The overlay's buttons (call to action, close)
/// are ordinary controls drawn after it. Called by the UI renderer.
class AdRenderer {
public:
    /// `fonts` are the UI renderer's faces by size, smallest first.
    explicit AdRenderer(const std::vector<std::pair<float, ImFont*>>& fonts) : fonts_(fonts) {}

    void Draw(ImDrawList& list, const adsdk::AdView& view, const PixelRect& r, engine::Vec2 window,
              float alpha, float scale) const;

private:
    ImFont* FontFor(float pixels) const;
    void DrawBanner(ImDrawList& list, const adsdk::AdView& view, const PixelRect& r,
                    engine::Vec2 window, float alpha, float scale) const;
    void DrawFullScreen(ImDrawList& list, const adsdk::AdView& view, engine::Vec2 window,
                        float alpha, float scale) const;

    const std::vector<std::pair<float, ImFont*>>& fonts_;
};

}  // namespace frontend
