// One fixed step of the welding-station scene as the game runs it: a 50 fps frame, which holds
// exactly one physics step, with every collider of the scene in the world, the arm turning with
// a grabbed panel swinging on its tool head, the weld button held and the chain lifter turning
// under control with its ray cast. Reports the time per step and the heap allocations per step
// in steady state (every heap call, the physics library's pool included), and exits non-zero
// when a steady-state step allocates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>

#include "bench/support/PhysicsAllocations.h"
#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "content/WeldingStationScene.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "game/assembly/Pickables.h"
#include "game/assembly/WeldingParts.h"
#include "game/machines/CraneLifterScript.h"
#include "game/machines/RobotTriggerScript.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr float kStep = 0.02f;

bool g_targetMissed = false;

// A spare door panel placed on the torch, so that the tool head grabs it by its own trigger.
SceneObject& SparePanel(engine::Runtime& rt, const Vec3& at) {
    engine::Runtime::Batch batch(rt);
    SceneObject& panel = rt.CreateObject("SparePanel");
    panel.SetPosition(at);
    panel.SetTag("Pickable");
    auto& body = panel.AddComponent<engine::RigidBody>();
    body.SetKinematic(true);
    body.SetMass(4.0f);
    panel.AddComponent<engine::BoxCollider>().SetSize({0.6f, 0.4f, 0.05f});
    auto& pickable = panel.AddComponent<game::Pickables>();
    pickable.partName = "SpareDoor";
    rt.CreateObject("GrabMarker", &panel);
    rt.CreateObject("NextMarker", &panel);
    SceneObject& pivot = rt.CreateObject("Pivot", &panel);
    // High enough that the hanging panel swings clear of the tool head's trigger.
    pivot.SetLocalPosition({0.0f, 0.5f, 0.0f});
    pickable.pivotTransform = &pivot;
    return panel;
}

int CollidersInWorld(engine::Runtime& rt) {
    int n = 0;
    for (engine::Collider* c : rt.FindComponents<engine::Collider>()) n += c->IsActiveAndEnabled();
    return n;
}

void BM_WeldingStationStep(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-welding";
    options.fixedDeltaTime = kStep;
    engine::Runtime rt(options);
    content::RegisterBuildOrder(rt);
    rt.LoadSceneNow(content::welding::kScene);
    rt.Frame(kStep);

    // Every weld point in the world, not only the current one.
    for (auto* point : rt.FindPath(content::welding::kWeldPoints)
                           ->GetComponentsInChildren<game::WeldingParts>(true)) {
        point->Owner().SetActive(true);
    }
    // The arm turned away from the car, so that the panel swings over open floor.
    rt.FindPath(content::welding::kArm)->FindPath("Base")->SetLocalEulerAngles({0, 180, 0});
    SceneObject& head = *rt.FindPath(content::welding::kToolHead);
    SceneObject& panel = SparePanel(rt, head.Position());
    rt.Frame(kStep);
    auto* joint = head.GetComponent<engine::PhysicsJoint>();
    if (joint->ConnectedBody().Get() != panel.GetComponent<engine::RigidBody>()) {
        state.SkipWithError("the tool head did not grab the spare panel");
        return;
    }
    rt.FindComponent<game::CraneLifterScript>()->canControl = true;

    engine::VirtualInput& input = rt.Input();
    input.SetButton("Fire1", true);
    input.SetAxis("Horizontal", 0.6f);
    int frame = 0;
    // The base swings back and forth, so the panel never settles.
    auto drive = [&] {
        const float t = static_cast<float>(frame++) * kStep;
        input.SetAxis(content::axes::kArmBase, std::sin(t * 1.3f) > 0.0f ? 1.0f : -1.0f);
    };
    // Warm up past the objective reveal and its wait, with every contact pair seen once.
    for (int i = 0; i < 600; ++i) {
        drive();
        rt.Frame(kStep);
    }
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(rt);
    const std::uint64_t steps = world.StepCount();
    const std::uint64_t allocations = bench_support::AllocationsWithPhysics();
    for (auto _ : state) {
        drive();
        rt.Frame(kStep);
    }
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - allocations;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(made) / iterations;
    state.counters["steps_per_iteration"] =
        static_cast<double>(world.StepCount() - steps) / iterations;
    state.counters["colliders"] = CollidersInWorld(rt);
    state.counters["panel_speed"] =
        glm::length(panel.GetComponent<engine::RigidBody>()->Velocity());
    if (made != 0) {
        std::fprintf(stderr, "target missed: a welding-station step made %llu heap allocations\n",
                     static_cast<unsigned long long>(made));
        g_targetMissed = true;
    }
}
BENCHMARK(BM_WeldingStationStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Before anything reaches the physics library, so that every allocation it makes counts.
    bench_support::CountPhysicsAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
