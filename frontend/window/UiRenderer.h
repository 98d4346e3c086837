#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/Runtime.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Controls.h"
#include "engine/ui/LinkLabel.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/window/Layout.h"

struct ImGuiContext;
struct ImFont;
struct ImDrawList;
struct ImDrawData;

namespace frontend {

/// Draws every active UI control at its place with Dear ImGui's draw lists: labels, round
/// input buttons with their label, joysticks as a ring with a knob, buttons, sliders, colour
/// fields and framed images, faded by their panel groups. It only draws; the pointer goes through
/// engine::ScreenPointer.
class UiRenderer {
public:
    UiRenderer() = default;
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// Makes the drawing context and its font atlas; needs the window's GL context current.
    bool Init(std::string* error);
    /// Draws the controls over the current frame buffer (all of the window). `viewImage`, when
    /// set, shows a camera's view already drawn under it and gets only its frame.
    /// `controls` are the frame's live controls in hierarchy order (FrameScene). `focused`,
    /// when set, gets the focus ring of a player without a pointer.
    void Draw(engine::Runtime& rt, const std::vector<engine::UIControl*>& controls,
              const UiLayout& layout, const engine::ScreenPointer& pointer, float deltaSeconds,
              const engine::Image* viewImage = nullptr, const engine::UIControl* focused = nullptr);

    /// Width of an image's frame in reference pixels; a view inside it starts past it.
    static constexpr float kFrameWidth = 3.0f;

private:
    ImFont* FontFor(float pixels) const;
    void DrawLabel(ImDrawList& list, const engine::TextLabel& label, const PixelRect& r,
                   float alpha, float scale);
    void DrawInputButton(ImDrawList& list, const engine::InputButton& button, const PixelRect& r,
                         float alpha, bool held, float scale);
    void DrawJoystick(ImDrawList& list, const engine::Joystick& stick, const PixelRect& r,
                      float alpha, float scale);
    void DrawFocusRing(ImDrawList& list, const PixelRect& r, float scale);
    void DrawButton(ImDrawList& list, const engine::Button& button, const PixelRect& r, float alpha,
                    bool held, bool usable, float scale);
    void DrawSlider(ImDrawList& list, const engine::Slider& slider, const PixelRect& r, float alpha,
                    float scale);
    void DrawColorPicker(ImDrawList& list, const engine::ColorPicker& picker, const PixelRect& r,
                         float alpha, float scale);
    void DrawImage(ImDrawList& list, const engine::Image& image, const PixelRect& r, float alpha,
                   float scale, bool showsView);
    void DrawLinkLabel(ImDrawList& list, const engine::LinkLabel& label, const PixelRect& r,
                       float alpha, float scale);
    // How link labels measure their text: this renderer's fonts at their own size.
    static float MeasureLinkText(const void* renderer, std::string_view text, float fontSize);
    void CenteredText(ImDrawList& list, const std::string& text, float pixels, float x, float y,
                      unsigned color);
    // A filled disc as one square of the atlas's disc picture: a software rasteriser shades a
    // fan of thin triangles around the centre many times over, a square once.
    void Disc(ImDrawList& list, float x, float y, float radius, unsigned color) const;
    void MakeDisc();
    bool MakePrograms(std::string* error);
    // Puts the font atlas (glyphs and the disc: coverage alone) on the GPU as one channel.
    bool UploadAtlas(std::string* error);
    // Draws the frame's lists: runs of triangles that only fill with their corners' colours
    // (every corner on the atlas's white texel) go through a program that reads no texture,
    // which on a software rasteriser costs a fraction of a filtered read a pixel; the rest
    // (glyphs, discs) read the atlas. The runs keep the lists' order, so blending is unchanged.
    void RenderDrawData(const ImDrawData& data);

    ImGuiContext* context_ = nullptr;
    std::vector<std::pair<float, ImFont*>> fonts_;  // by size, smallest first
    unsigned atlasTexture_ = 0;
    int discRect_ = -1;
    float discUv_[4] = {};  // the disc's square in the atlas: u0, v0, u1, v1
    float windowHeight_ = 0.0f;
    // The draw-list programs: filled (colour only) and textured; their projection uniforms.
    unsigned fillProgram_ = 0;
    unsigned textureProgram_ = 0;
    int fillProjection_ = -1;
    int textureProjection_ = -1;
    int textureSampler_ = -1;
    unsigned vao_ = 0;
    unsigned vertexBuffer_ = 0;
    unsigned indexBuffer_ = 0;
    struct Run {
        unsigned first;  // index of the run's first index in its list
        unsigned count;
        bool textured;
    };
    std::vector<Run> runs_;  // this frame's runs of one command; room kept between frames
};

}  // namespace frontend
