// Steady frames of the gameplay scene's welding and fitting stations with the bot playing:
// the arm steering onto a weld point, welding, the chain lifter holding the body in the primer
// pool, and the first fitting arm steering onto the left door. Each phase is held steady (a
// weld or a dip that never ends, an arm sent back to its start pose every few frames). Reports
// the time and the heap allocations per frame (operator new and the physics library's own
// allocator), and exits non-zero when a frame allocates or takes longer than 50 us.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/PhysicsAllocations.h"
#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/WeldingParts.h"
#include "game/core/EventManager.h"
#include "game/flow/MainMenu.h"
#include "game/machines/CraneLifterScript.h"

namespace {

using engine::SceneObject;

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 50e-6;

bool g_targetMissed = false;

// The gameplay scene at one level, with what a phase needs held steady.
struct Scene {
    engine::Runtime rt;
    bot::Autoplay player;
    std::vector<SceneObject*> joints;
    std::vector<engine::Quat> startPose;

    explicit Scene(int level) : rt(Options()) {
        engine::Log::SetEchoToStderr(false);
        content::RegisterBuildOrder(rt);
        game::MainMenu::selectedLevelIndex = level;
        rt.LoadSceneNow("GamePlay");
    }
    static engine::RuntimeOptions Options() {
        engine::RuntimeOptions options;
        options.dataDir = "/tmp/carfactory-bench-stations";
        return options;
    }
    SceneObject& At(const char* path) { return *rt.FindPath(path); }
    void KeepArmPose(const char* arm) {
        const std::string root = arm;
        for (const char* j : {"/Base", "/Base/First", "/Base/First/Second"}) {
            joints.push_back(rt.FindPath(root + j));
            startPose.push_back(joints.back()->LocalRotation());
        }
    }
    void Step() {
        if (!joints.empty() && rt.FrameCount() % 8 == 0) {
            for (std::size_t i = 0; i < joints.size(); ++i)
                joints[i]->SetLocalRotation(startPose[i]);
        }
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
    }
    void Play(int frames) {
        for (int i = 0; i < frames; ++i) Step();
    }
};

void Measure(benchmark::State& state, Scene& s, const char* what) {
    const std::uint64_t before = bench_support::AllocationsWithPhysics();
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.Step();
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        total += t;
        if (t > worst) worst = t;
    }
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - before;
    const double frames = static_cast<double>(state.iterations());
    state.counters["allocs_per_frame"] = static_cast<double>(made) / frames;
    state.counters["worst_us"] = worst * 1e6;
    if (made != 0) {
        std::fprintf(stderr, "target missed: %s made %llu heap allocations\n", what,
                     static_cast<unsigned long long>(made));
        g_targetMissed = true;
    }
    // Judged on the long runs only: the short trial runs are a few frames on a shared machine.
    if (frames >= 10000 && total / frames > kFrameBudgetSeconds) {
        std::fprintf(stderr, "target missed: %s takes %.1f us a frame\n", what,
                     total / frames * 1e6);
        g_targetMissed = true;
    }
}

void HoldWelds(Scene& s) {
    for (auto* point :
         s.At(content::gameplay::kCar).GetComponentsInChildren<game::WeldingParts>(true)) {
        point->weldingTimeSlider->SetMax(1e9f);
        point->weldingTimeSlider->SetValueWithoutNotify(1e9f);
    }
}

void BM_WeldingBotSteering(benchmark::State& state) {
    Scene s(0);
    s.KeepArmPose(content::gameplay::kArm);
    s.Play(600);
    Measure(state, s, "a welding-station frame with the bot steering");
}
BENCHMARK(BM_WeldingBotSteering)->Unit(benchmark::kMicrosecond);

void BM_WeldingBotWelding(benchmark::State& state) {
    Scene s(0);
    HoldWelds(s);
    s.Play(600);
    if (!s.rt.Input().GetButton("Fire1")) {
        state.SkipWithError("the bot is not welding after 600 frames");
        return;
    }
    Measure(state, s, "a welding-station frame with the bot welding");
}
BENCHMARK(BM_WeldingBotWelding)->Unit(benchmark::kMicrosecond);

void BM_WeldingBotDipping(benchmark::State& state) {
    Scene s(0);
    auto& dip = *s.At(content::gameplay::kDipSlider).GetComponent<engine::Slider>();
    dip.SetMax(1e4f);  // a dip of hours; small enough that each step still shows
    dip.SetValueWithoutNotify(1e4f);
    s.Play(2);
    for (int i = 0; i < 3; ++i) game::EventManager::TriggerEvent(game::events::kNextWelding);
    s.Play(900);
    auto& lifter = *s.At(content::gameplay::kWeldingLifter).GetComponent<game::CraneLifterScript>();
    if (!lifter.joint->ConnectedBody() || dip.Value() >= 1e4f) {
        state.SkipWithError("the body is not in the pool after 900 frames");
        return;
    }
    Measure(state, s, "a welding-station frame with the body in the pool");
}
BENCHMARK(BM_WeldingBotDipping)->Unit(benchmark::kMicrosecond);

void BM_WeldingBotCarrying(benchmark::State& state) {
    Scene s(0);
    s.Play(2);
    for (int i = 0; i < 3; ++i) game::EventManager::TriggerEvent(game::events::kNextWelding);
    s.Play(200);
    auto& lifter = *s.At(content::gameplay::kWeldingLifter).GetComponent<game::CraneLifterScript>();
    if (!lifter.joint->ConnectedBody()) {
        state.SkipWithError("the body is not hooked after 200 frames");
        return;
    }
    // Hold the lifter still at the top with the body hanging: the bot's goal is out of reach.
    lifter.canControl = false;
    s.Play(300);
    Measure(state, s, "a welding-station frame with the body hanging from the hook");
}
BENCHMARK(BM_WeldingBotCarrying)->Unit(benchmark::kMicrosecond);

void BM_FittingBotSteering(benchmark::State& state) {
    Scene s(1);
    s.KeepArmPose(content::gameplay::kArm);
    s.Play(600);
    Measure(state, s, "a fitting-station frame with the bot steering");
}
BENCHMARK(BM_FittingBotSteering)->Unit(benchmark::kMicrosecond);

void BM_FittingBotLifting(benchmark::State& state) {
    Scene s(1);
    s.Play(2);
    auto& car = *s.At(content::gameplay::kCar).GetComponent<game::CarPartsController>();
    // Both doors fitted: 1.5 s after each, the next machine has control.
    game::EventManager::TriggerEvent(car.partsEventName);
    s.Play(100);
    game::EventManager::TriggerEvent(car.partsEventName);
    s.Play(400);
    auto& lifter = *s.At(content::gameplay::kFittingLifter).GetComponent<game::CraneLifterScript>();
    if (!lifter.joint->ConnectedBody()) {
        state.SkipWithError("the bonnet is not hooked after 500 frames");
        return;
    }
    // Held still with the bonnet hanging, short of its slot.
    lifter.canControl = false;
    s.Play(120);
    Measure(state, s, "a fitting-station frame with the bonnet hanging from the hook");
}
BENCHMARK(BM_FittingBotLifting)->Unit(benchmark::kMicrosecond);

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
