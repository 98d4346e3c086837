#include <algorithm>
#include <cmath>

#include "content/Assets.h"
#include "content/Hall.h"
#include "content/TargetBeacon.h"
#include "content/stations/DrivingControls.h"
#include "content/stations/EngineSound.h"
#include "content/stations/FinishedCar.h"
#include "content/stations/Station.h"
#include "content/stations/StationKit.h"
#include "engine/render/Camera.h"
#include "game/levels/Level7.h"

namespace content::stations {
namespace {

using engine::SceneObject;
using engine::Vec3;
using engine::Vec4;

// The test track, in the track's own frame: a straight road along +z with its top at y = 0,
// the finish arch partway along it, and a run-off of solid ground on both sides and at both
// ends, fenced in by barriers.
constexpr float kRoadWidth = 9.0f;
constexpr float kRoadLength = 140.0f;
constexpr float kStartZ = -60.0f;
// The chassis object's height over the road when the car stands on its wheels.
constexpr float kCarHeight = 0.55f;
// The finish arch, and the depth of the finish slab: more than a car at top speed goes in the
// longest frame a window runs (25 units a second for 0.1 s).
constexpr float kFinishZ = 7.0f;
constexpr float kFinishDepth = 4.0f;
// From the road's edge to a side barrier, and from the road's end to an end barrier.
constexpr float kSideRunOff = 4.0f;
constexpr float kEndRunOff = 2.0f;
constexpr float kBarrierHeight = 1.2f;
constexpr float kBarrierThickness = 0.6f;
// The inner faces of the barriers.
constexpr float kInnerHalfWidth = kRoadWidth / 2 + kSideRunOff;
constexpr float kInnerHalfLength = kRoadLength / 2 + kEndRunOff;
// A car this far below the road, or this far outside the barriers, has left the track.
constexpr float kFloorHeight = -3.0f;
constexpr float kBoundsMargin = 2.0f;

// Puts the car back on the road when it has left the track: fallen below the floor height or
// gone outside the barriers' bounds. The barriers keep a car in; this is for one that gets
// past them all the same, which would otherwise fall for ever. A car that lies on its roof or
// its side inside the barriers, where it could never drive on, is put back too once it has lain
// so for a moment (a car that tips up and falls back on its wheels is left to it). The car is
// put on the road's middle where it is, facing along the road, on its wheels, at rest.
class TrackKeeper : public engine::Component {
public:
    engine::Ref<vehicle::CarController> car;
    /// The track's frame: the road runs along its +z with its top at y = 0.
    engine::Ref<SceneObject> track;
    Vec3 boundsMin{-kInnerHalfWidth - kBoundsMargin, kFloorHeight,
                   -kInnerHalfLength - kBoundsMargin};
    Vec3 boundsMax{kInnerHalfWidth + kBoundsMargin, 1000.0f, kInnerHalfLength + kBoundsMargin};
    /// Where along the road a car may be put back (clear of its ends).
    float minZ = -kRoadLength / 2 + 4.0f;
    float maxZ = kRoadLength / 2 - 4.0f;
    /// A car whose up direction leans further than this from the track's up is upset: on its
    /// side (90 degrees) or its roof (180).
    float upsetDegrees = 60.0f;
    /// How long a car lies upset before it is put back, in seconds of game time.
    float upsetSeconds = 1.5f;

protected:
    void OnEnable() override { upset_ = 0.0f; }
    void OnUpdate() override {
        vehicle::CarController* c = car.Get();
        const SceneObject* frame = track.Get();
        if (c == nullptr || frame == nullptr) return;
        const Vec3 at = frame->InverseTransformPoint(c->Position());
        const bool inside = at.x >= boundsMin.x && at.x <= boundsMax.x && at.y >= boundsMin.y &&
                            at.y <= boundsMax.y && at.z >= boundsMin.z && at.z <= boundsMax.z;
        if (inside) {  // also false for a position that is not finite
            const float lean = glm::dot(c->Up(), frame->Up());
            if (!(lean < std::cos(glm::radians(upsetDegrees)))) {
                upset_ = 0.0f;
                return;
            }
            upset_ += GetRuntime().DeltaTime();
            if (upset_ < upsetSeconds) return;
        }
        upset_ = 0.0f;
        const float z = std::isfinite(at.z) ? std::clamp(at.z, minZ, maxZ) : minZ;
        c->PlaceAt(frame->TransformPoint({0.0f, kCarHeight, z}), frame->Rotation());
    }

private:
    float upset_ = 0.0f;
};

// Follows the car from behind and above, easing after it so that the view does not jerk.
class ChaseCamera : public engine::Component {
public:
    engine::Ref<vehicle::CarController> car;
    Vec3 offset{0.0f, 2.8f, -7.5f};
    float stiffness = 6.0f;

protected:
    void OnEnable() override { snap_ = true; }
    void OnLateUpdate() override {
        const vehicle::CarController* c = car.Get();
        if (c == nullptr) return;
        const SceneObject& node = c->Owner();
        // Behind the car along its heading, but level: the view does not roll with the body.
        Vec3 forward = node.Forward();
        forward.y = 0.0f;
        forward = glm::length(forward) > 1e-3f ? glm::normalize(forward) : engine::kForward;
        const Vec3 right(forward.z, 0.0f, -forward.x);
        const Vec3 goal =
            c->Position() + right * offset.x + engine::kUp * offset.y + forward * offset.z;
        const float dt = GetRuntime().DeltaTime();
        const float k = snap_ ? 1.0f : std::min(1.0f, stiffness * dt);
        snap_ = false;
        Owner().SetPosition(glm::mix(Owner().Position(), goal, k));
        Owner().LookAt(c->Position() + Vec3(0, 0.8f, 0) + forward * 3.0f, engine::kUp);
    }

private:
    bool snap_ = true;
};

}  // namespace

game::LevelManager& BuildTestDriveStation(StationSite& site) {
    engine::Runtime& rt = site.rt;
    SceneObject& area = kit::Node(rt, "Area", &site.levelObject, site.origin);
    static const auto asphalt = kit::Paint("asphalt", Vec4(0.2f, 0.21f, 0.23f, 1.0f));
    static const auto grass = kit::Paint("grass", Vec4(0.3f, 0.5f, 0.25f, 1.0f));
    static const auto white = kit::Paint("road white", Vec4(0.95f, 0.95f, 0.92f, 1.0f));
    static const auto black = kit::Paint("finish black", Vec4(0.05f, 0.05f, 0.05f, 1.0f));
    static const auto kerb = kit::Paint("kerb red", Vec4(0.85f, 0.15f, 0.12f, 1.0f));
    const auto paint = CarPaint();

    SceneObject& track = kit::Node(rt, "TestTrack", &area, Vec3(0.0f));
    // Solid ground all round, its top just under the road's, so a car that runs off the road
    // drives on and back again.
    const Vec3 field{80.0f, 0.4f, kRoadLength + 40.0f};
    SceneObject& ground = kit::Node(rt, "Field", &track, {0, -0.02f - field.y / 2, 0});
    kit::Volume(ground, field, false);
    kit::Box(rt, ground, "Grass", Vec3(0.0f), field, grass);
    SceneObject& road = kit::Node(rt, "Road", &track, {0, -0.25f, 0});
    kit::Volume(road, {kRoadWidth, 0.5f, kRoadLength}, false);
    kit::Box(rt, road, "Surface", Vec3(0.0f), {kRoadWidth, 0.5f, kRoadLength}, asphalt);
    for (int i = 0; i < 28; ++i) {
        const float z = -kRoadLength / 2 + 3.0f + 5.0f * static_cast<float>(i);
        kit::Box(rt, road, "Dash" + std::to_string(i), {0, 0.26f, z}, {0.18f, 0.01f, 2.5f}, white);
    }
    for (float x : {-kRoadWidth / 2 - 0.3f, kRoadWidth / 2 + 0.3f}) {
        kit::Box(rt, track, x < 0 ? "KerbL" : "KerbR", {x, -0.2f, 0}, {0.6f, 0.3f, kRoadLength},
                 kerb);
    }
    // Barriers round the run-off: one along each side and one across each end.
    SceneObject& barriers = kit::Node(rt, "Barriers", &track, Vec3(0.0f));
    const float sideX = kInnerHalfWidth + kBarrierThickness / 2;
    const float endZ = kInnerHalfLength + kBarrierThickness / 2;
    struct Wall {
        const char* name;
        Vec3 at;
        Vec3 size;
    };
    for (const Wall& w :
         {Wall{"Left", {-sideX, 0, 0}, {kBarrierThickness, kBarrierHeight, 2 * endZ}},
          Wall{"Right", {sideX, 0, 0}, {kBarrierThickness, kBarrierHeight, 2 * endZ}},
          Wall{"Start", {0, 0, -endZ}, {2 * kInnerHalfWidth, kBarrierHeight, kBarrierThickness}},
          Wall{"End", {0, 0, endZ}, {2 * kInnerHalfWidth, kBarrierHeight, kBarrierThickness}}}) {
        SceneObject& wall = kit::Node(rt, w.name, &barriers, w.at + Vec3(0, w.size.y / 2, 0));
        kit::Volume(wall, w.size, false);
    }
    // The grass, the kerbs, the barriers' blocks, the start gate and the finish's name.
    BuildTrackDressing(rt, track,
                       {.roadWidth = kRoadWidth,
                        .roadLength = kRoadLength,
                        .innerHalfWidth = kInnerHalfWidth,
                        .innerHalfLength = kInnerHalfLength,
                        .barrierHeight = kBarrierHeight,
                        .barrierThickness = kBarrierThickness,
                        .startZ = kStartZ,
                        .finishZ = kFinishZ,
                        .grassHalfWidth = field.x / 2,
                        .grassHalfLength = field.z / 2,
                        .origin = site.origin});

    vehicle::CarController& car = BuildFinishedCar(rt, &track, paint, false);
    car.Owner().SetLocalPosition({0, kCarHeight, kStartZ});

    // The finish is the chequered arch: the drive ends as the car's nose passes under it. The
    // level looks for the finish straight below the car's middle, so the slab tagged "Finish"
    // begins that far short of the arch; it reaches on past it further than a car goes in a
    // frame. Its chequers lie under the arch.
    SceneObject& arch = kit::Node(rt, "FinishArch", &track, {0, 0, kFinishZ});
    kit::Box(rt, arch, "PostL", {-kRoadWidth / 2 - 0.8f, 2.2f, 0}, {0.3f, 4.4f, 0.3f}, white);
    kit::Box(rt, arch, "PostR", {kRoadWidth / 2 + 0.8f, 2.2f, 0}, {0.3f, 4.4f, 0.3f}, white);
    kit::Box(rt, arch, "Banner", {0, 4.2f, 0}, {kRoadWidth + 1.9f, 0.8f, 0.1f}, black);
    kit::Box(rt, arch, "Stripe", {0, 4.2f, -0.06f}, {kRoadWidth + 1.0f, 0.2f, 0.02f}, white);
    for (int row = 0; row < 2; ++row) {
        for (int col = 0; col < 9; ++col) {
            const bool dark = (row + col) % 2 == 0;
            kit::Box(rt, arch, "Check" + std::to_string(row * 9 + col),
                     {-kRoadWidth / 2 + 0.5f + col, 0.022f, -0.5f + row}, {1.0f, 0.004f, 1.0f},
                     dark ? black : white);
        }
    }
    // A glowing line across the road under the arch, and an arrow over it.
    BuildTargetBeacon(rt, arch, kPlaceBeacon,
                      {.at = {0.0f, 0.03f, 0.0f},
                       .arrow = {0.0f, 2.0f, 0.0f},
                       .halo = {kRoadWidth / 2, 0.03f, 0.35f},
                       .length = 1.7f});
    const auto* body = car.Owner().GetComponent<engine::BoxCollider>();
    const float nose = body != nullptr ? body->Center().z + body->Size().z / 2 : 0.0f;
    SceneObject& finish =
        kit::Node(rt, "FinishLine", &track, {0, 0.01f, kFinishZ - nose + kFinishDepth / 2});
    finish.SetTag("Finish");
    kit::Volume(finish, {kRoadWidth, 0.02f, kFinishDepth}, false);

    auto& engineSound = car.Owner().AddComponent<EngineSound>();
    engineSound.car = &car;

    auto& level = site.levelObject.AddComponent<game::Level7>();
    level.carState = CarState(site.level);
    // The chase camera belongs to the level's object, so it films only while the drive runs.
    SceneObject& camera = kit::Node(rt, "ChaseCamera", &site.levelObject, {0, 3, kStartZ - 8});
    camera.AddComponent<engine::Camera>().fieldOfView = 55.0f;
    camera.AddComponent<ChaseCamera>().car = &car;
    auto& keeper = site.levelObject.AddComponent<TrackKeeper>();
    keeper.car = &car;
    keeper.track = &track;
    level.carController = &car;
    level.vehicleControls = &VehicleControls(rt, site.screen);
    level.otherControls = &GameControls(rt, site.screen);
    level.car = site.car.object;
    level.level7Items = &track;
    level.levelEndPoint = &finish;
    return level;
}

}  // namespace content::stations
