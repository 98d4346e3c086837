// The test drive's physics: a road and a 1000 kg car on four ray-cast wheels, driving a circle
// with its wheels following the suspension. Reports the time of one physics step and of one
// whole frame (one fixed step, the controller's hooks, the wheels placed), and the heap
// allocations per step in steady state: every heap call, Bullet's pool included.
// A road with a bare box body of the same mass gives the cost of the step without the car.
// Exits non-zero when a steady-state step allocates.

#include <benchmark/benchmark.h>

#include "bench/support/PhysicsAllocations.h"
#include "engine/core/Log.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "packages/vehicle/CarController.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

bool g_targetMissed = false;

vehicle::CarController* BuildDrive(engine::Runtime& rt, bool withCar) {
    engine::Runtime::Batch batch(rt);
    SceneObject& road = rt.CreateObject("Road");
    road.SetPosition(Vec3(0, -0.5f, 0));
    road.AddComponent<engine::BoxCollider>().SetSize(Vec3(400, 1, 400));
    SceneObject& car = rt.CreateObject("Car");
    car.SetPosition(Vec3(0, 0.7f, 0));
    car.AddComponent<engine::RigidBody>().SetMass(1000.0f);
    auto& box = car.AddComponent<engine::BoxCollider>();
    box.SetCenter(Vec3(0, withCar ? 0.25f : -0.1f, 0));
    box.SetSize(Vec3(1.8f, 0.6f, 4.0f));
    if (!withCar) return nullptr;
    auto& controller = car.AddComponent<vehicle::CarController>();
    for (int i = 0; i < 4; ++i) {
        SceneObject& visual = rt.CreateObject("Wheel", &car);
        vehicle::Wheel w;
        w.connection = Vec3(i % 2 == 0 ? -0.8f : 0.8f, 0.0f, i < 2 ? 1.3f : -1.3f);
        w.steered = i < 2;
        w.powered = i >= 2;
        w.visual = &visual;
        controller.wheels.push_back(w);
    }
    controller.canControl = true;
    controller.SetThrottle(0.5f);
    controller.SetSteering(0.4f);
    return &controller;
}

void Run(benchmark::State& state, bool withCar, bool wholeFrame) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-vehicle";
    engine::Runtime rt(options);
    vehicle::CarController* car = BuildDrive(rt, withCar);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(rt);
    // Warm up: the car settles on its springs and gets round its circle at speed.
    for (int i = 0; i < 500; ++i) rt.Frame(0.02f);
    const std::uint64_t allocations = bench_support::AllocationsWithPhysics();
    for (auto _ : state) {
        if (wholeFrame) {
            rt.Frame(0.02f);
        } else {
            world.FixedStep(0.02f);
        }
    }
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - allocations;
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] = static_cast<double>(made) / iterations;
    if (made != 0) {
        g_targetMissed = true;
        state.SkipWithError("a steady-state step allocates");
    }
    if (car != nullptr) {
        state.counters["speed"] = car->ForwardSpeed();
        state.counters["rpm"] = car->EngineRpm();
    }
}

void BM_CarPhysicsStep(benchmark::State& state) {
    Run(state, true, false);
}
void BM_CarFrame(benchmark::State& state) {
    Run(state, true, true);
}
void BM_BareBodyPhysicsStep(benchmark::State& state) {
    Run(state, false, false);
}

BENCHMARK(BM_CarPhysicsStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CarFrame)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareBodyPhysicsStep)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    bench_support::CountPhysicsAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
