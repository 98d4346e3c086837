/*
 * Makes one flat panel with a writable texture, a material and a collider of its own, and sees to
 * it that the camera object carries the component that paints. The texture is filled first and
 * reaches the renderer through a fresh material. The collider takes the very mesh the renderer
 * draws, so the surface seen and the surface hit are the same.
 */
#include "content/PaintBoard.h"

#include <memory>

#include "engine/physics/Collider.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Texture.h"
#include "game/flow/SceneHelpers.h"

namespace content {
namespace {

constexpr int kWidth = 32;
constexpr int kHeight = 24;
constexpr int kSquare = 4;

// Cream with faint squares, so a stroke of single texels reads against it.
std::shared_ptr<engine::Texture2D> BoardTexture() {
    auto t = std::make_shared<engine::Texture2D>(kWidth, kHeight, "PaintBoard",
                                                 engine::Vec4(0.93f, 0.9f, 0.8f, 1.0f));
    t->wrapMode = engine::TextureWrap::Clamp;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // Darkens columns 0, 4 ... 28 and rows 0, 4 ... 20, which leaves 3 by 3 cream texels
            // inside each square.
            if (x % kSquare == 0 || y % kSquare == 0) t->SetPixel(x, y, {0.8f, 0.78f, 0.7f, 1.0f});
        }
    }
    t->Apply();
    return t;
}

}  // namespace

void BuildPaintBoard(engine::Runtime& rt, engine::SceneObject& cameraObject,
                     const engine::Vec3& position, const engine::Vec3& euler,
                     engine::SceneObject* parent) {
    engine::SceneObject& board = rt.CreateObject("PaintBoard", parent);
    board.SetPosition(position);
    board.SetEulerAngles(euler);
    auto& renderer = board.AddComponent<engine::MeshRenderer>();
    // 3 / 32 and 2.25 / 24 are both 0.09375, so a texel is square on the panel; change the size
    // and the texel counts together.
    renderer.mesh = engine::Mesh::Plane(3.0f, 2.25f, 1);
    // Its own material and texture: what is painted here shows nowhere else.
    auto material = std::make_shared<engine::Material>("PaintBoard");
    material->mainTexture = std::shared_ptr<engine::Texture>(BoardTexture());
    renderer.SetSharedMaterial(material);
    board.AddComponent<engine::MeshCollider>().SetMesh(renderer.mesh);
    // A second board built for the same camera must not add a second painter.
    if (cameraObject.GetComponent<game::ExampleClass>() == nullptr) {
        cameraObject.AddComponent<game::ExampleClass>();
    }
}

}  // namespace content
