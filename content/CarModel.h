#pragma once

#include <array>
#include <memory>

#include "engine/math/Math.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Runtime.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/CarStateScriptAble.h"

namespace engine {
class ParticleEmitter;
}

namespace content {

/// The car model of the gameplay scene, as the stations find it.
///
/// Its object's origin is on the floor under the middle of the car (the centre of mass, so a
/// hooked car hangs level); the car faces +z, its left side is -x. `carMeshparts` holds these
/// renderers in this order, the indices the paint and parts stations address:
///
/// | index | renderer | slots |
/// |---|---|---|
/// | 0 | body shell (lofted, wheel arches cut) | 1 |
/// | 1 | roof | 1 |
/// | 2 | boot lid | 1 |
/// | 3 | bonnet (fitted bonnet); child 0 its badge renderer | 1 |
/// | 4 | front bumper | 1 |
/// | 5 | back bumper | 1 |
/// | 6, 7, 8, 9 | rims: front left, back left, front right, back right | 1 |
/// | 10 | left door: 0 edges, 1 handle, 2 outer skin | 3 |
/// | 11 | right door, as the left | 3 |
/// | 12 | pillars | 1 |
///
/// Every part slot starts inactive with its fitted part hidden; the levels open them.
struct CarModel {
    engine::SceneObject* object = nullptr;
    game::CarPartsController* controller = nullptr;
    /// The tagged "Body" volume on the roof that the chain lifter's hook catches.
    engine::SceneObject* hookPoint = nullptr;
};

/// Dimensions the stations lay their machines out by, in the car's own space.
namespace car {
inline constexpr float kLength = 4.2f;
inline constexpr float kHalfWidth = 0.86f;
inline constexpr float kRoofTop = 1.42f;
inline constexpr float kBeltLine = 0.9f;
inline constexpr float kAxleZ = 1.3f;
inline constexpr float kWheelRadius = 0.33f;
/// A bumper's size.
inline const engine::Vec3 kBumperSize{1.62f, 0.22f, 0.16f};
/// Centres of the door, bonnet and weld-point places.
inline const engine::Vec3 kLeftDoorAt{-0.9f, 0.62f, 0.05f};
inline const engine::Vec3 kRightDoorAt{0.9f, 0.62f, 0.05f};
inline const engine::Vec3 kBonnetAt{0.0f, 0.86f, 1.45f};
/// Number of chassis weld points, welded in order.
inline constexpr int kWeldPointCount = 3;
/// Seconds each weld takes.
inline constexpr float kWeldSeconds = 2.0f;
}  // namespace car

/// Builds the car as a root object named `name` at `position`: body panels, glass, wheels,
/// the part slots with their labels and markers, the weld points with their timers, engine,
/// interior, the rigid body with its hull and the hook point, and its CarPartsController.
CarModel BuildCar(engine::Runtime& rt, const char* name, const engine::Vec3& position);

/// The car's look without its workings: under `root`, the body panels (`panels` in the order
/// of `carMeshparts` above), glass, wheels, lamps, engine and interior, all shown, with no
/// collider, part slot, weld point or controller. The gameplay car and the mission's car.
struct CarLook {
    std::array<engine::MeshRenderer*, 13> panels{};
    /// Front left, back left, front right, back right.
    std::array<engine::SceneObject*, 4> wheels{};
    engine::SceneObject* leftDoor = nullptr;
    engine::SceneObject* rightDoor = nullptr;
    engine::SceneObject* bonnet = nullptr;
    engine::SceneObject* frontBumper = nullptr;
    engine::SceneObject* backBumper = nullptr;
    engine::SceneObject* windscreen = nullptr;
    engine::SceneObject* engine = nullptr;
    engine::SceneObject* interior = nullptr;
    engine::SceneObject* fittings = nullptr;
};
CarLook BuildCarLook(engine::Runtime& rt, engine::SceneObject& root);

/// One of the car's wheels (tyre, and the rim as child 0) named `name` under `parent`, its axle
/// along the parent's x: on the car, and loose where a station offers it.
engine::SceneObject& BuildCarWheel(engine::Runtime& rt, engine::SceneObject& parent,
                                   const char* name, const engine::Vec3& local);
/// One of the car's doors, its outer skin towards `outward` (-1 the left side, +1 the right),
/// in primer: on the car, and loose where a station offers it.
engine::MeshRenderer& BuildCarDoor(engine::Runtime& rt, engine::SceneObject& parent,
                                   const char* name, const engine::Vec3& local, float outward);

/// The car's parts' meshes, for the loose parts the stations offer: a door (slots: handle, edges,
/// outer skin; the skin towards `outward`), a tyre (its axle along y), a rim (slots: hub cap,
/// rim, nuts), and a pane of `size`, thin along y, in its seal (slots: seal, glass).
std::shared_ptr<engine::Mesh> CarDoorMesh(float outward);
std::shared_ptr<engine::Mesh> CarTyreMesh();
std::shared_ptr<engine::Mesh> CarRimMesh();
std::shared_ptr<engine::Mesh> CarPaneMesh(const engine::Vec3& size);
/// The windscreen's pane.
inline const engine::Vec3 kWindscreenPane{1.45f, 0.02f, 0.62f};

/// Adds under `parent` a small upward glow of `color` named `name`, sending `rate` particles a
/// second: the marker of a part slot, a weld point or a pickup. The scene builders own it.
engine::ParticleEmitter& BuildMarker(engine::Runtime& rt, engine::SceneObject& parent,
                                     const char* name, const engine::Vec4& color,
                                     float rate = 12.0f);

/// The car's state record at level index `level` (0 to 6): what is fitted, which materials.
std::shared_ptr<game::CarStateScriptAble> CarState(int level);

/// The primer grey the dip gives the welded chassis.
std::shared_ptr<engine::Material> PrimerGrey();
/// A loose door or bonnet as the fitting station offers it, before it is fitted.
std::shared_ptr<engine::Material> PartPrimer();

/// A mesh swept along z through sections: at each z a rounded rectangle of the given half
/// width between `bottom` and `top`, its sides drawn in by `tumble` at the top (0 upright).
struct LoftSection {
    float z = 0.0f;
    float halfWidth = 0.5f;
    float bottom = 0.0f;
    float top = 1.0f;
    float tumble = 0.0f;
};
std::shared_ptr<engine::Mesh> Loft(const std::vector<LoftSection>& sections, int around = 20);

}  // namespace content
