#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"
#include "engine/scene/Runtime.h"
#include "frontend/window/Layout.h"

namespace frontend {

/// Draws the 3D scene: a sky, a ground grid, every active mesh renderer with its materials'
/// main colours and textures (one directional light and ambient), and the live particles of
/// every emitter. Meshes and textures go to the GPU on first use and again when their version
/// changes. Our space is left-handed with z forward; the cameras' matrices map it to clip space
/// as it is, so only the triangles' winding (clockwise in front) is told to GL here.
class SceneRenderer {
public:
    SceneRenderer() = default;
    ~SceneRenderer();
    SceneRenderer(const SceneRenderer&) = delete;
    SceneRenderer& operator=(const SceneRenderer&) = delete;

    /// Compiles the shaders; needs the window's GL context current.
    bool Init(std::string* error);

    /// Draws the scene through `camera` (the default view when null) into `viewport` of the
    /// current frame buffer, clearing it first.
    void Draw(engine::Runtime& rt, const engine::Camera* camera, const PixelRect& viewport);

    /// The camera the screen shows: the enabled one of the lowest depth, the first found among
    /// equals, leaving out `other` (the map's); null when there is none.
    static engine::Camera* MainCamera(engine::Runtime& rt, const engine::Camera* other = nullptr);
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
        bool used = false;
    };
    struct GpuTexture {
        std::weak_ptr<engine::Texture> source;
        std::uint64_t version = 0;
        unsigned id = 0;
        bool used = false;
    };
    struct Program {
        unsigned id = 0;
        std::unordered_map<std::string, int> uniforms;
        int At(const char* name);
    };
    struct DrawItem {
        const GpuMesh* mesh;
        engine::SubMesh range;
        engine::Mat4 model;
        engine::Vec4 color;
        unsigned texture;
        float distance;
    };

    GpuMesh* Upload(const std::shared_ptr<engine::Mesh>& mesh);
    unsigned Upload(const std::shared_ptr<engine::Texture>& texture);
    void ForgetUnused();
    void DrawSky(const engine::Vec4& clearColor, const PixelRect& viewport);
    void DrawGround(const engine::Mat4& viewProj, const engine::Vec3& eye, float farClip,
                    const engine::Vec4& clearColor);
    void DrawItems(std::vector<DrawItem>& items, const engine::Mat4& viewProj,
                   const engine::Vec3& eye, bool transparent);
    void DrawParticles(engine::Runtime& rt, const engine::Mat4& view,
                       const engine::Mat4& projection, const PixelRect& viewport);

    Program meshProgram_;
    Program groundProgram_;
    Program skyProgram_;
    Program particleProgram_;
    unsigned emptyVao_ = 0;
    unsigned groundVao_ = 0;
    unsigned groundVbo_ = 0;
    unsigned particleVao_ = 0;
    unsigned particleVbo_ = 0;
    unsigned whiteTexture_ = 0;
    std::unordered_map<const engine::Mesh*, GpuMesh> meshes_;
    std::unordered_map<const engine::Texture*, GpuTexture> textures_;
    std::vector<float> particleData_;
};

}  // namespace frontend
