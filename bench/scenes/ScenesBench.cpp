// Steady frames of every playable scene as the game runs it headless: each level of the
// gameplay scene, the mission scene and the welding station on its own, with the house ad
// network installed and the bot playing. Each scene is built and played for a warm-up, then
// measured frame by frame over a fixed number of frames, whatever the bot is doing by then
// (steering, welding, waiting on a dialog). A frame that loads a scene (the next level, the
// next scene) and the settling frames after it are not steady frames: they are counted apart.
// Reports the mean and worst time per steady frame and the heap allocations per steady frame
// (operator new in every form and the C allocation functions; the physics library allocates
// through the engine's pool, which reaches the heap by operator new), and exits non-zero when a
// steady frame allocates or the mean is over 50 us. A frame's allocations are those of the
// thread that runs it: the ad network's worker and the file writer allocate on their own threads
// whenever the system runs them, so counting the whole process made the figure change from run
// to run. What they allocated during steady frames is reported apart (other_thread_allocs).
//
// To find what allocates, under a debugger:
//   break malloc if g_steadyFrame && g_frameIndex == N && $_thread == 1
// with N one of the frames the missed line names, and take a backtrace: g_steadyFrame is set
// only while a measured frame runs, g_frameIndex to the runtime's count before it.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "bench/support/AllocationCounter.h"
#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/MissionScene.h"
#include "content/WeldingStationScene.h"
#include "engine/core/Log.h"
#include "game/flow/MainMenu.h"

// Set while a steady frame runs, for a conditional breakpoint on the allocator.
extern "C" {
volatile int g_steadyFrame = 0;
volatile std::uint64_t g_frameIndex = 0;
}

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr double kFrameBudgetSeconds = 50e-6;
constexpr int kWarmUpFrames = 600;
constexpr int kMeasuredFrames = 6000;
// Frames after a scene load that still settle (start steps, first ad requests, the bot binding).
constexpr int kSettleFrames = 120;

bool g_targetMissed = false;

std::uint64_t Allocations() {
    return bench_support::ThreadAllocationCount();
}

// What changes when a scene loads: every root object is replaced, and handles are never reused.
struct SceneStamp {
    int buildIndex = -1;
    std::size_t roots = 0;
    engine::Handle lastRoot{};
    bool operator==(const SceneStamp&) const = default;
};

SceneStamp StampOf(const engine::Runtime& rt) {
    const auto& roots = rt.Roots();
    return {rt.ActiveSceneBuildIndex(), roots.size(),
            roots.empty() ? engine::Handle{} : roots.back()->GetHandle()};
}

void BM_SteadyFrames(benchmark::State& state, const std::string& what, const std::string& scene,
                     int level) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-scenes";
    // As the game runs: saves and settings go to the disk on the writer thread.
    options.writeInBackground = true;
    engine::Runtime rt(options);
    content::InstallAds(rt, adsdk::Network::House, options.seed);
    content::RegisterBuildOrder(rt);
    game::MainMenu::selectedLevelIndex = level < 0 ? 0 : level;
    if (!rt.LoadSceneNow(scene)) {
        state.SkipWithError("the scene did not load");
        return;
    }
    bot::Autoplay player;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
    }
    SceneStamp stamp = StampOf(rt);
    int settling = 0;
    int loads = 0;
    std::uint64_t steadyFrames = 0;
    std::uint64_t made = 0;
    std::uint64_t allocatingFrames = 0;
    std::uint64_t otherThreads = 0;
    // The first frames that allocate, by the runtime's frame count, to break on.
    constexpr std::uint64_t kNamedFrames = 8;
    std::uint64_t named[kNamedFrames] = {};
    double worst = 0.0;
    double total = 0.0;
    for (auto _ : state) {
        const bool steady = settling == 0;
        if (settling > 0) --settling;
        g_steadyFrame = steady ? 1 : 0;
        g_frameIndex = rt.FrameCount();
        const std::uint64_t before = Allocations();
        const std::uint64_t processBefore = bench_support::AllocationCount();
        const auto t0 = std::chrono::steady_clock::now();
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        const std::uint64_t allocations = Allocations() - before;
        const std::uint64_t elsewhere =
            bench_support::AllocationCount() - processBefore - allocations;
        g_steadyFrame = 0;
        const SceneStamp now = StampOf(rt);
        if (!(now == stamp)) {
            stamp = now;
            settling = kSettleFrames;
            ++loads;
            continue;
        }
        if (!steady) continue;
        ++steadyFrames;
        made += allocations;
        otherThreads += elsewhere;
        if (allocations != 0) {
            if (allocatingFrames < kNamedFrames) named[allocatingFrames] = g_frameIndex;
            ++allocatingFrames;
        }
        total += t;
        if (t > worst) worst = t;
    }
    const double frames = static_cast<double>(steadyFrames == 0 ? 1 : steadyFrames);
    state.counters["steady_frames"] = static_cast<double>(steadyFrames);
    state.counters["scene_loads"] = loads;
    state.counters["allocating_frames"] = static_cast<double>(allocatingFrames);
    state.counters["allocs_per_frame"] = static_cast<double>(made) / frames;
    state.counters["other_thread_allocs"] = static_cast<double>(otherThreads);
    state.counters["mean_us"] = total / frames * 1e6;
    state.counters["worst_us"] = worst * 1e6;
    if (made != 0) {
        std::fprintf(stderr,
                     "target missed: %s made %llu heap allocations in %llu of %llu steady frames "
                     "(frames",
                     what.c_str(), static_cast<unsigned long long>(made),
                     static_cast<unsigned long long>(allocatingFrames),
                     static_cast<unsigned long long>(steadyFrames));
        for (std::uint64_t i = 0; i < allocatingFrames && i < kNamedFrames; ++i) {
            std::fprintf(stderr, " %llu", static_cast<unsigned long long>(named[i]));
        }
        std::fprintf(stderr, "%s)\n", allocatingFrames > kNamedFrames ? " ..." : "");
        g_targetMissed = true;
    }
    if (total / frames > kFrameBudgetSeconds) {
        std::fprintf(stderr, "target missed: %s takes %.1f us a steady frame\n", what.c_str(),
                     total / frames * 1e6);
        g_targetMissed = true;
    }
}

void RegisterScenes() {
    const auto add = [](const std::string& name, const std::string& scene, int level) {
        benchmark::RegisterBenchmark(name.c_str(), BM_SteadyFrames, name, scene, level)
            ->Iterations(kMeasuredFrames)
            ->Unit(benchmark::kMicrosecond);
    };
    for (int level = 0; level <= 6; ++level) {
        add("GamePlay/level:" + std::to_string(level), "GamePlay", level);
    }
    add(std::string(content::mission::kScene), content::mission::kScene, -1);
    add(std::string(content::welding::kScene), content::welding::kScene, -1);
}

}  // namespace

int main(int argc, char** argv) {
    RegisterScenes();
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
