#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"
#include "frontend/headless/FrameScene.h"
#include "frontend/window/Layout.h"

namespace frontend {

/// How much the window spends on the 3D view.
enum class RenderQuality {
    /// Small soft shadow map, one shadow sample, the 3D view at three quarters of the window.
    Low,
    /// Large shadow map, four shadow samples, the 3D view at the window's full size.
    High,
    /// High, but two shadow samples from a smaller map, and the 3D view's resolution lowered
    /// and raised to hold 60 frames a second.
    Auto,
};

/// Reads "low", "high" or "auto"; false for anything else.
bool ParseRenderQuality(std::string_view text, RenderQuality* quality);

/// Draws the 3D scene: a sky, a lit ground, every active mesh renderer with its materials
/// (main colour and texture, gloss, metal and glow), shadows from one key light, a sky-and-
/// ground ambient term, distance fog into the sky, transparent surfaces after the opaque ones
/// sorted far to near, and the live particles of every emitter. Lighting is worked out in
/// linear light and shown through a gentle tone curve (gamma 2); the main view is drawn at the
/// render scale into the renderer's own target and filtered onto the window, which smooths its
/// edges. Meshes and
/// textures go to the GPU on first use and again when their version changes. Our space is
/// left-handed with z forward; the cameras' matrices map it to clip space as it is, so only the
/// triangles' winding (clockwise in front) is told to GL here.
/// How `RenderQuality::Auto` chooses the main view's size from how long frames take: it steps
/// the scale down while frames run over a 60th of a second and up while they are well under,
/// and holds it in between. Pure arithmetic, kept apart from the GL work.
class ViewScale {
public:
    static constexpr float kMin = 0.375f;   // the least fraction of the window
    static constexpr float kStep = 0.0625f;

    /// With `leanStep`, frames still over at the least scale take one step more, to the lean
    /// shading (`Lean`), and come back from it first when they are well under again.
    explicit ViewScale(bool leanStep = false) : leanStep_(leanStep) {}

    /// One whole frame's seconds; frames over `slowAbove` sixtieths of a second are slow (more
    /// than 1 where the display paces the swap).
    void FrameTook(float seconds, float slowAbove = 1.0f);
    float Scale() const { return scale_; }
    bool Lean() const { return lean_; }

private:
    bool leanStep_ = false;
    bool lean_ = false;
    float scale_ = 1.0f;
    float slowFrames_ = 0.0f;
    float meanFrame_ = 0.0f;  // running mean of the frames' seconds
};

/// The six planes of what a projection shows (a camera's frustum, the light's box), taken from
/// its view-projection matrix in GL's clip space; tells whether a sphere lies wholly outside.
class ViewVolume {
public:
    explicit ViewVolume(const engine::Mat4& viewProj);
    /// True when no point within `radius` of `center` can be seen; a sphere that touches or
    /// crosses a plane counts as seen.
    bool Outside(const engine::Vec3& center, float radius) const;

private:
    engine::Vec4 planes_[6];
};

class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the shaders and makes the shadow map; needs the window's GL context current.
    bool Init(RenderQuality quality, std::string* error);

    /// Draws the screen's view through `camera` (the default view when null) into `viewport`
    /// of the window, through the edge filter.
    void DrawMain(const FrameScene& scene, const engine::Camera* camera, const PixelRect& viewport);
    /// Draws a small extra view (the map) into `viewport` of the window; its picture is
    /// redrawn every third call.
    void DrawInset(const FrameScene& scene, const engine::Camera* camera,
                   const PixelRect& viewport);

    /// Gives the 3D view's images (the view, its depth, the filtered view, the map's view)
    /// back to the driver; the next frame drawn makes them again.
    void ReleaseImages();

    /// Tells the renderer how long the last whole frame took; with `RenderQuality::Auto` it
    /// lowers or raises the render scale to keep frames under a 60th of a second. Frames over
    /// `slowAbove` times that count as slow (more than 1 where the display paces the swap).
    void FrameTook(float seconds, float slowAbove = 1.0f);
    /// Fraction of the window's size the main view is drawn at (ViewScale::kMin to 1).
    float RenderScale() const { return renderScale_; }
    /// Whether `auto` has stepped below its least scale to the lean shading (in the browser
    /// only): everything but the shadow lit at the corners, one shadow tap, no edge filter.
    bool Lean() const { return autoScale_.Lean(); }
#ifdef __EMSCRIPTEN__
    /// In the browser `auto`'s scale sizes the canvas's backing store, which the browser
    /// stretches over the page, and the main view fills it: no stretch pass of our own, and
    /// the UI costs with the scale too. The fraction of the window the canvas is drawn at.
    float BackingScale() const { return quality_ == RenderQuality::Auto ? renderScale_ : 1.0f; }
#endif
    RenderQuality Quality() const { return quality_; }
    /// Times the shadow map was drawn; it is drawn again only when something in it moved.
    std::uint64_t ShadowPasses() const { return shadowPasses_; }
    /// Surfaces (a mesh part with its material) the last main view drew.
    std::size_t SurfacesDrawn() const { return surfacesDrawn_; }

    /// The camera the screen shows: the enabled one of the lowest depth, the first found among
    /// equals, leaving out `other` (the map's); null when there is none.
    static engine::Camera* MainCamera(const FrameScene& scene,
                                      const engine::Camera* other = nullptr);
    /// The view used when the scene has no camera: from behind and above, onto the origin.
    static void DefaultView(float aspect, engine::Mat4* view, engine::Mat4* projection);

private:
    struct GpuMesh {
        std::weak_ptr<engine::Mesh> source;
        std::uint64_t version = 0;
        unsigned vao = 0;
        unsigned vbo = 0;
        unsigned ebo = 0;
        std::vector<engine::SubMesh> subMeshes;
        // Each submesh in runs of its triangles as they come, each with a sphere around its
        // corners (in the mesh's own space): a view leaves out the runs it cannot show, so a
        // large mesh (a whole hall) costs only the part in sight.
        struct Piece {
            std::size_t subMesh;
            engine::SubMesh range;
            engine::Vec3 center;
            float radius;
        };
        std::vector<Piece> pieces;
        // Closed, with its faces turned one way: its back faces are left out.
        bool closed = false;
        // The same of each submesh alone, where every edge is run along as often one way as
        // the other (boxes that meet at an edge still count): an opaque submesh that is
        // closed has its back faces left out even when the mesh as a whole is not (a hall
        // of boxes with a few open parts in it).
        std::vector<bool> closedParts;
    };
    struct GpuTexture {
        std::weak_ptr<engine::Texture> source;
        std::uint64_t version = 0;
        unsigned id = 0;
    };
    struct DrawItem {
        const GpuMesh* mesh;
        engine::SubMesh range;
        engine::Mat4 model;
        engine::Vec4 color;
        engine::Vec3 glow;
        float gloss;
        float metal;
        unsigned texture;
        float distance;
        bool castsShadow;
        // Where its piece's sphere stands in the world, to leave out what a view cannot show.
        engine::Vec3 center;
        float radius;
        // Which submesh, and the place in the collection order: what sorts equal keeps it, and
        // neighbouring pieces of one submesh are drawn as one.
        std::size_t subMesh;
        std::uint32_t order;
    };
    // Uniform locations of the lit programs (meshes and ground), looked up once.
    struct LitUniforms {
        int model, viewProj, normalMatrix, color, glow, gloss, metal, texture;
        int lightDir, lightColor, sky, ground, fogColor, fogDensity, eye;
        int shadowMap, shadowMatrix, shadowOffset, gridFade, specular, shadowTexel, diffuse, f0;
        int twoSided;
    };
    struct View {
        engine::Mat4 view;
        engine::Mat4 projection;
        engine::Mat4 viewProj;
        engine::Vec3 eye;
        engine::Vec3 forward;
        float farClip;
        engine::Vec4 clearColor;
    };

    GpuMesh* Upload(const std::shared_ptr<engine::Mesh>& mesh);
    unsigned Upload(const std::shared_ptr<engine::Texture>& texture);
    void ForgetGone();
    View MakeView(const engine::Camera* camera, const engine::Vec2& size) const;
    void CollectItems(const FrameScene& scene, const engine::Vec3& eye);
    void UpdateShadow(const View& view);
    void DrawScene(const FrameScene& scene, const View& view, const PixelRect& viewport,
                   bool withGround);
    void SetLighting(const LitUniforms& u, const View& view);
    void DrawSky(const View& view, const PixelRect& viewport);
    void DrawGround(const View& view);
    void DrawItems(std::vector<DrawItem>& items, const View& view, bool transparent);
    // Leaves out of `items` what lies wholly outside the view, and joins what stays of one
    // submesh's runs back into single draws.
    static void KeepSeen(std::vector<DrawItem>& items, const ViewVolume& volume);
    static void JoinRuns(std::vector<DrawItem>& items);
    void DrawParticles(const FrameScene& scene, const View& view, const PixelRect& viewport);
    void EnsureTarget(const engine::Vec2& viewSize, bool stretch);
    void Present(const PixelRect& viewport, const engine::Vec2& drawn);

    RenderQuality quality_ = RenderQuality::Auto;
    float renderScale_ = 1.0f;
#ifdef __EMSCRIPTEN__
    // There the view goes no smaller than the least scale (the canvas it sizes carries the UI
    // too), so below it `auto` gives up some of the shading.
    ViewScale autoScale_{true};
#else
    ViewScale autoScale_;
#endif
    int shadowSize_ = 1536;
    int shadowTaps_ = 4;

    // Plain and textured surfaces, then the same in the lean shading (where it is built).
    unsigned meshPrograms_[4] = {0, 0, 0, 0};
    unsigned groundProgram_ = 0;
    unsigned skyProgram_ = 0;
    unsigned particleProgram_ = 0;
    unsigned depthProgram_ = 0;
    unsigned postProgram_ = 0;
    unsigned stretchProgram_ = 0;
    LitUniforms meshU_[4]{};
    LitUniforms groundU_{};
    int skyViewport_ = -1, skyHorizon_ = -1, skyZenith_ = -1;
    int particleViewProj_ = -1, particlePixels_ = -1;
    int depthModel_ = -1, depthLightViewProj_ = -1;
    int postScene_ = -1, postTexel_ = -1, postLast_ = -1;
    int stretchScene_ = -1;

    unsigned emptyVao_ = 0;
    unsigned groundVao_ = 0;
    unsigned groundVbo_ = 0;
    unsigned particleVao_ = 0;
    unsigned particleVbo_ = 0;
    unsigned whiteTexture_ = 0;

    // The shadow map and the light's view of the area the camera shows.
    unsigned shadowFbo_ = 0;
    unsigned shadowTexture_ = 0;
    engine::Mat4 lightViewProj_{1.0f};
    engine::Mat4 shadowMatrix_{1.0f};
    float shadowTexelWorld_ = 0.0f;
    std::uint64_t shadowSignature_ = 0;
    std::uint64_t shadowPasses_ = 0;
    std::size_t surfacesDrawn_ = 0;
    bool shadowValid_ = false;
    bool shadowDrawnLast_ = false;  // the map was drawn for the frame before this one

    // Where the main 3D view is drawn, at the size it is drawn at (with its depth buffer); and
    // the filtered view, when it is stretched onto the window. Both are made again when the
    // view's scale steps: a smaller image is cleared and read for less.
    unsigned sceneFbo_ = 0;
    unsigned sceneColor_ = 0;
    unsigned sceneDepth_ = 0;
    engine::Vec2 targetSize_{0.0f, 0.0f};
    unsigned filteredFbo_ = 0;
    unsigned filteredColor_ = 0;
    engine::Vec2 filteredSize_{0.0f, 0.0f};

    // The small extra view's own picture, kept between the frames that redraw it.
    unsigned insetFbo_ = 0;
    unsigned insetColor_ = 0;
    unsigned insetDepth_ = 0;
    engine::Vec2 insetSize_{0.0f, 0.0f};
    std::uint32_t insetFrames_ = 0;

    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
    std::unordered_map<const engine::Texture*, GpuTexture> textures_;
    std::vector<DrawItem> opaque_;
    std::vector<DrawItem> transparent_;
    std::vector<DrawItem> casters_;  // what the light's box holds of the opaque surfaces
    std::vector<float> particleData_;
    std::vector<float> uploadData_;
    std::vector<std::uint8_t> mipData_[2];  // a texture's smaller levels as they are made
};

}  // namespace frontend
