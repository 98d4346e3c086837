// One fixed step of a welding-station-sized scene: a static hall with props, the car on a
// kinematic body with its mesh shell, weld-point and part-slot triggers, the dipping pool and
// the car holder, a turning robot arm with a trigger tool head, and the chain lifter's moving
// hook with a grabbed part swinging on its joint. Reports the time per step and the heap
// allocations per step in steady state: every heap call, Bullet's pool included.
// Then the same station beside a copy with 1,000 static boxes, stepped in turns: a static
// collider must cost next to nothing per step (the ratio at most 2, else the exit code is 1).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdio>

#include "bench/support/PhysicsAllocations.h"
#include "engine/core/Log.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/render/Mesh.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

bool g_targetMissed = false;

// Counts what the machines' trigger handlers would see, without allocating.
class ContactCounter : public engine::Component {
public:
    int enters = 0;
    int stays = 0;
    int exits = 0;
    void OnTriggerEnter(engine::Collider&) override { ++enters; }
    void OnTriggerStay(engine::Collider&) override { ++stays; }
    void OnTriggerExit(engine::Collider&) override { ++exits; }
};

struct Station {
    explicit Station(engine::Runtime& rt) : rt(rt) {}

    engine::Runtime& rt;
    SceneObject* arm = nullptr;
    SceneObject* hook = nullptr;
    SceneObject* part = nullptr;
    int colliders = 0;
    int frame = 0;

    SceneObject& Box(const char* name, const Vec3& at, const Vec3& size, bool trigger = false,
                     SceneObject* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, parent);
        o.SetPosition(at);
        auto& c = o.AddComponent<engine::BoxCollider>();
        c.SetSize(size);
        c.SetTrigger(trigger);
        ++colliders;
        return o;
    }
    SceneObject& Ball(const char* name, const Vec3& at, float radius, bool trigger = false,
                      SceneObject* parent = nullptr) {
        SceneObject& o = rt.CreateObject(name, parent);
        o.SetPosition(at);
        auto& c = o.AddComponent<engine::SphereCollider>();
        c.SetRadius(radius);
        c.SetTrigger(trigger);
        ++colliders;
        return o;
    }

    void Build() {
        engine::Runtime::Batch batch(rt);
        // The hall: floor, walls, shelves, bins and pillars.
        Box("Floor", Vec3(0, -0.5f, 0), Vec3(30, 1, 30));
        Box("WallN", Vec3(0, 3, 15), Vec3(30, 6, 0.5f));
        Box("WallS", Vec3(0, 3, -15), Vec3(30, 6, 0.5f));
        Box("WallE", Vec3(15, 3, 0), Vec3(0.5f, 6, 30));
        Box("WallW", Vec3(-15, 3, 0), Vec3(0.5f, 6, 30));
        for (int i = 0; i < 8; ++i) {
            Box("Shelf", Vec3(-12.0f + 3.0f * static_cast<float>(i), 1, 12), Vec3(2, 2, 1));
        }
        for (int i = 0; i < 4; ++i)
            Ball("Bin", Vec3(-12.0f + 8.0f * static_cast<float>(i), 0.5f, -12), 0.5f);
        for (int i = 0; i < 2; ++i) {
            SceneObject& pillar = rt.CreateObject("Pillar");
            pillar.SetPosition(Vec3(i == 0 ? -8.0f : 8.0f, 3, 6));
            auto& cap = pillar.AddComponent<engine::CapsuleCollider>();
            cap.SetRadius(0.4f);
            cap.SetHeight(6.0f);
            ++colliders;
        }

        // The car: a kinematic body with its mesh shell, the "Body" box, weld points and slots.
        SceneObject& car = rt.CreateObject("Car");
        car.SetPosition(Vec3(0, 0.8f, 0));
        car.AddComponent<engine::RigidBody>().SetKinematic(true);
        car.AddComponent<ContactCounter>();
        SceneObject& shell = rt.CreateObject("Shell", &car);
        shell.SetLocalScale(Vec3(2.0f, 0.6f, 1.0f));
        shell.AddComponent<engine::MeshCollider>().SetMesh(engine::Mesh::Sphere(1.0f, 16, 12));
        ++colliders;
        Box("BodyBox", car.Position() + Vec3(0, 0.1f, 0), Vec3(3.6f, 0.8f, 1.6f), false, &car)
            .SetTag("Body");
        for (int i = 0; i < 8; ++i) {
            const float x = -1.5f + 3.0f * static_cast<float>(i % 4) / 3.0f;
            Ball("WeldPoint", car.Position() + Vec3(x, 0.7f, i < 4 ? -0.9f : 0.9f), 0.15f, true,
                 &car)
                .SetTag("WeldingCollider");
        }
        for (int i = 0; i < 6; ++i) {
            Box("Slot", car.Position() + Vec3(-1.5f + 0.6f * static_cast<float>(i), 0.2f, 1.2f),
                Vec3(0.5f, 0.5f, 0.3f), true, &car);
        }
        Box("DippingPool", Vec3(8, 0.5f, -6), Vec3(4, 1, 3), true).SetTag("DippingPool");
        Box("CarHolder", Vec3(-8, 0.5f, -6), Vec3(4, 1, 3), true).SetTag("CarHolder");

        // The robot arm: a base and three links that follow its turning root, and the tool head
        // on a kinematic body with its trigger.
        arm = &rt.CreateObject("Arm");
        arm->SetPosition(Vec3(0, 0, -4));
        Box("ArmBase", Vec3(0, 0.5f, -4), Vec3(1, 1, 1), false, arm);
        for (int i = 0; i < 3; ++i) {
            Box("ArmLink",
                Vec3(0, 1.5f + static_cast<float>(i) * 0.5f, -4 + static_cast<float>(i) * 0.8f),
                Vec3(0.3f, 0.3f, 1.0f), false, arm);
        }
        SceneObject& tool = Ball("ToolHead", Vec3(0, 1.5f, -0.9f), 0.3f, true, arm);
        tool.AddComponent<engine::RigidBody>().SetKinematic(true);
        tool.AddComponent<ContactCounter>();

        // The chain lifter's hook, kinematic, holding a part on its joint.
        hook = &Box("Hook", Vec3(3, 4, 2), Vec3(0.3f), true);
        hook->AddComponent<engine::RigidBody>().SetKinematic(true);
        hook->AddComponent<ContactCounter>();
        part = &Box("Door", Vec3(3, 3, 2), Vec3(1.2f, 0.8f, 0.1f));
        part->SetTag("Pickable");
        part->AddComponent<engine::RigidBody>().SetMass(4.0f);
        auto& joint = hook->AddComponent<engine::PhysicsJoint>();
        joint.SetConnectedBody(part->GetComponent<engine::RigidBody>());
        joint.SetConnectedAnchor(Vec3(0, 0.4f, 0));

        // Loose parts waiting on the floor.
        for (int i = 0; i < 3; ++i) {
            SceneObject& loose = Box("Bumper", Vec3(-4.0f + 2.0f * static_cast<float>(i), 0.3f, 5),
                                     Vec3(1.5f, 0.4f, 0.4f));
            loose.SetTag("Pickable");
            loose.AddComponent<engine::RigidBody>();
        }
    }

    // Static scenery: `count` boxes in racks of ten above the hall, none of them touched by
    // anything that moves, so that they cost only what a static collider costs each step.
    void StaticBoxes(int count) {
        engine::Runtime::Batch batch(rt);
        SceneObject* rack = nullptr;
        for (int i = 0; i < count; ++i) {
            if (i % 10 == 0) {
                rack = &rt.CreateObject("Rack");
                rack->SetPosition(Vec3(-14.0f + 0.7f * static_cast<float>((i / 10) % 40), 9.0f,
                                       -14.0f + 7.5f * static_cast<float>(i / 400)));
            }
            Box("Crate", rack->Position() + Vec3(0, 0, 0.7f * static_cast<float>(i % 10)),
                Vec3(0.5f), false, rack);
        }
    }

    int Events() const {
        int n = 0;
        for (const auto* c : rt.FindComponents<ContactCounter>()) n += c->enters + c->exits;
        return n;
    }

    // The machines move every frame: the arm sweeps its tool head over the weld points and the
    // hook circles, swinging the part.
    void Drive() {
        const float t = static_cast<float>(frame++) * 0.02f;
        arm->SetEulerAngles(Vec3(0, 40.0f * std::sin(t * 0.7f), 0));
        hook->SetPosition(Vec3(3.0f + 1.5f * std::cos(t), 4.0f, 2.0f + 1.5f * std::sin(t)));
    }
};

void Run(benchmark::State& state, bool wholeFrame) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-physics";
    engine::Runtime rt(options);
    Station station(rt);
    const std::uint64_t beforeBuild = bench_support::AllocationsWithPhysics();
    station.Build();
    rt.Frame(0.02f);
    // Shows the counting works: building the scene allocates plenty.
    state.counters["allocs_building"] =
        static_cast<double>(bench_support::AllocationsWithPhysics() - beforeBuild);
    engine::PhysicsWorld& world = engine::PhysicsWorld::Of(rt);
    // Warm up: parts settle, every pair the motion produces has been seen once.
    for (int i = 0; i < 600; ++i) {
        station.Drive();
        rt.Frame(0.02f);
    }
    const std::uint64_t steps = world.StepCount();
    const int events = station.Events();
    const std::uint64_t allocations = bench_support::AllocationsWithPhysics();
    for (auto _ : state) {
        station.Drive();
        if (wholeFrame) {
            rt.Frame(0.02f);
        } else {
            world.FixedStep(0.02f);
        }
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["allocs_per_step"] =
        static_cast<double>(bench_support::AllocationsWithPhysics() - allocations) / iterations;
    state.counters["colliders"] = station.colliders;
    state.counters["steps_per_iteration"] =
        static_cast<double>(world.StepCount() - steps) / iterations;
    // Trigger enters and exits seen by the machines and the car while measuring.
    state.counters["trigger_events"] = station.Events() - events;
}

void BM_WeldingStationFixedStep(benchmark::State& state) {
    Run(state, false);
}
void BM_WeldingStationFrame(benchmark::State& state) {
    Run(state, true);
}

BENCHMARK(BM_WeldingStationFixedStep)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_WeldingStationFrame)->Unit(benchmark::kMicrosecond);

// The same station with and without 1,000 static boxes, stepped in turns in one loop so that
// both see the same machine load: the time per step of each and their ratio.
void BM_StaticBoxesSideBySide(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-physics";
    const int boxes = static_cast<int>(state.range(0));
    // Each runtime is built while it is the current one.
    engine::Runtime bare(options);
    Station plain(bare);
    plain.Build();
    bare.Frame(0.02f);
    engine::Runtime crowded(options);
    Station packed(crowded);
    packed.Build();
    packed.StaticBoxes(boxes);
    crowded.Frame(0.02f);
    engine::PhysicsWorld& plainWorld = engine::PhysicsWorld::Of(bare);
    engine::PhysicsWorld& packedWorld = engine::PhysicsWorld::Of(crowded);
    for (int i = 0; i < 600; ++i) {
        plain.Drive();
        plainWorld.FixedStep(0.02f);
        packed.Drive();
        packedWorld.FixedStep(0.02f);
    }
    using Clock = std::chrono::steady_clock;
    Clock::duration plainTime{};
    Clock::duration packedTime{};
    const std::uint64_t allocations = bench_support::AllocationsWithPhysics();
    for (auto _ : state) {
        const auto t0 = Clock::now();
        plain.Drive();
        plainWorld.FixedStep(0.02f);
        const auto t1 = Clock::now();
        packed.Drive();
        packedWorld.FixedStep(0.02f);
        const auto t2 = Clock::now();
        plainTime += t1 - t0;
        packedTime += t2 - t1;
    }
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - allocations;
    const double iterations = static_cast<double>(state.iterations());
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / iterations;
    };
    state.counters["us_without"] = us(plainTime);
    state.counters["us_with"] = us(packedTime);
    state.counters["ratio"] = us(packedTime) / us(plainTime);
    state.counters["colliders_with"] = packed.colliders;
    state.counters["allocs_per_step"] = static_cast<double>(made) / iterations / 2.0;
    if (us(packedTime) > 2.0 * us(plainTime)) {
        std::fprintf(stderr, "target missed: %d static boxes make a step %.2f times as long\n",
                     boxes, us(packedTime) / us(plainTime));
        g_targetMissed = true;
    }
}
BENCHMARK(BM_StaticBoxesSideBySide)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Before anything reaches Bullet, so every allocation it makes is counted.
    bench_support::CountPhysicsAllocations();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
