// The bot playing the welding station: what its decision costs each frame, and whole frames
// with the bot playing, while it steers the arm and while it holds the weld button. Reports
// the time and the heap allocations per frame in steady state (operator new and the physics
// library's own allocator), and exits non-zero when a steady-state frame allocates.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "bench/support/PhysicsAllocations.h"
#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/GameplayScreen.h"
#include "content/WeldingStationScene.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "game/assembly/WeldingParts.h"

namespace {

using engine::SceneObject;

constexpr float kFrame = 1.0f / 60.0f;

bool g_targetMissed = false;

void Report(benchmark::State& state, std::uint64_t made, const char* what) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
    if (made != 0) {
        std::fprintf(stderr, "target missed: %s made %llu heap allocations\n", what,
                     static_cast<unsigned long long>(made));
        g_targetMissed = true;
    }
}

// The welding station, loaded, with the start pose of the arm's joints.
struct Station {
    engine::Runtime rt;
    std::vector<SceneObject*> joints;
    std::vector<engine::Quat> startPose;

    Station() : rt(Options()) {
        engine::Log::SetEchoToStderr(false);
        content::RegisterBuildOrder(rt);
        rt.LoadSceneNow(content::welding::kScene);
        for (const char* path :
             {"WeldingArm/Base", "WeldingArm/Base/First", "WeldingArm/Base/First/Second"}) {
            joints.push_back(rt.FindPath(path));
        }
        for (SceneObject* j : joints) startPose.push_back(j->LocalRotation());
    }
    static engine::RuntimeOptions Options() {
        engine::RuntimeOptions options;
        options.dataDir = "/tmp/carfactory-bench-bot";
        return options;
    }
    // Back to the start pose, away from the first weld point: the bot steers again.
    void ResetArm() {
        for (std::size_t i = 0; i < joints.size(); ++i) joints[i]->SetLocalRotation(startPose[i]);
    }
    // Plays `frames` frames; with `steer`, the arm goes back to its start pose every 8 frames,
    // so that the bot never reaches the first weld point and steers in every frame.
    void Play(bot::Autoplay& player, int frames, bool steer) {
        for (int i = 0; i < frames; ++i) {
            if (steer && rt.FrameCount() % 8 == 0) ResetArm();
            player.BeforeFrame(rt);
            rt.Frame(kFrame);
        }
    }
    // Whether the bot pushes one of the arm's sticks in this frame.
    bool Steering() {
        float push = 0.0f;
        for (auto axis :
             {content::axes::kArmBase, content::axes::kFirstArm, content::axes::kSecondArm}) {
            push += std::abs(rt.Input().GetAxis(axis));
        }
        return push > 0.0f;
    }
};

void BM_BotDecisionWhileSteering(benchmark::State& state) {
    Station s;
    bot::Autoplay player;
    // Past the objective reveal and its wait, every axis the bot uses set once.
    s.Play(player, 600, true);
    s.ResetArm();
    s.Play(player, 2, false);
    const std::uint64_t before = bench_support::AllocationsWithPhysics();
    for (auto _ : state) player.BeforeFrame(s.rt);
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - before;
    if (!s.Steering()) state.SkipWithError("the bot does not steer");
    Report(state, made, "the bot's decision while steering");
    state.counters["binds"] = static_cast<double>(player.Binds());
}
BENCHMARK(BM_BotDecisionWhileSteering);

void BM_FrameBotSteering(benchmark::State& state) {
    Station s;
    bot::Autoplay player;
    // Past the objective reveal and its wait, with every axis the bot uses set once.
    s.Play(player, 600, true);
    const std::uint64_t before = bench_support::AllocationsWithPhysics();
    int steering = 0;
    for (auto _ : state) {
        s.Play(player, 1, true);
        steering += s.Steering();
    }
    const std::uint64_t made = bench_support::AllocationsWithPhysics() - before;
    state.counters["steering"] =
        static_cast<double>(steering) / static_cast<double>(state.iterations());
    Report(state, made, "a frame with the bot steering");
}
BENCHMARK(BM_FrameBotSteering)->Unit(benchmark::kMicrosecond);

void BM_FrameBotWelding(benchmark::State& state) {
    Station s;
    // A weld that never ends, so that the bot holds the button on the first point for good.
    for (auto* point : s.rt.FindPath(content::welding::kWeldPoints)
                           ->GetComponentsInChildren<game::WeldingParts>(true)) {
        point->weldingTime = 1e9f;
        point->weldingTimeSlider->SetMax(1e9f);
        point->weldingTimeSlider->SetValueWithoutNotify(1e9f);
    }
    bot::Autoplay player;
    s.Play(player, 900, false);
    if (s.rt.Input().GetButton("Fire1") == false) {
        state.SkipWithError("the bot is not welding after 900 frames");
        return;
    }
    const std::uint64_t before = bench_support::AllocationsWithPhysics();
    for (auto _ : state) {
        player.BeforeFrame(s.rt);
        s.rt.Frame(kFrame);
    }
    Report(state, bench_support::AllocationsWithPhysics() - before, "a frame with the bot welding");
}
BENCHMARK(BM_FrameBotWelding)->Unit(benchmark::kMicrosecond);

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
