// Steady frames of the paint, windscreen-and-bumpers, tyre, test-bench and test-drive stations
// of the gameplay scene with the bot playing: the time and the heap allocations per frame
// (operator new and the physics library's own allocator). Each station is measured over a
// stretch of its play in which nothing starts or ends (an arm spraying, the lifter carrying a
// part, the sliders moving, the car driving), and the program exits non-zero when a frame
// there allocates.

#include <LinearMath/btAlignedAllocator.h>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "bench/support/AllocationCounter.h"
#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "game/flow/MainMenu.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

bool g_targetMissed = false;
std::atomic<std::uint64_t> g_physicsAllocations{0};

void* CountedPhysicsAlloc(std::size_t size) {
    g_physicsAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
void CountedPhysicsFree(void* p) {
    std::free(p);
}
std::uint64_t Allocations() {
    return bench_support::AllocationCount() + g_physicsAllocations.load(std::memory_order_relaxed);
}

engine::RuntimeOptions Options() {
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-stations";
    return options;
}

// The gameplay scene at `level`, played by the bot for `warmUp` frames, then `state`'s
// iterations measured frame by frame.
void PlayStation(benchmark::State& state, int level, int warmUp, const char* what) {
    engine::Log::SetEchoToStderr(false);
    engine::Runtime rt(Options());
    content::RegisterBuildOrder(rt);
    game::MainMenu::selectedLevelIndex = level;
    rt.LoadSceneNow("GamePlay");
    bot::Autoplay player;
    for (int i = 0; i < warmUp; ++i) {
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
    }
    const std::uint64_t before = Allocations();
    for (auto _ : state) {
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
    }
    const std::uint64_t made = Allocations() - before;
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
    if (made != 0) {
        std::fprintf(stderr, "target missed: %s made %llu heap allocations\n", what,
                     static_cast<unsigned long long>(made));
        g_targetMissed = true;
    }
}

// Past the objective's reveal (its label grows while the text comes in) and the first frames
// of each machine, inside one phase.
void BM_PaintStationFrame(benchmark::State& state) {
    PlayStation(state, 2, 240, "a paint-station frame, the first arm spraying");
}
BENCHMARK(BM_PaintStationFrame)->Iterations(300)->Unit(benchmark::kMicrosecond);

void BM_WindscreenStationFrame(benchmark::State& state) {
    PlayStation(state, 3, 200, "a windscreen-station frame, the lifter at work");
}
BENCHMARK(BM_WindscreenStationFrame)->Iterations(60)->Unit(benchmark::kMicrosecond);

void BM_TyreStationFrame(benchmark::State& state) {
    PlayStation(state, 4, 200, "a tyre-station frame, the lifter at work");
}
BENCHMARK(BM_TyreStationFrame)->Iterations(60)->Unit(benchmark::kMicrosecond);

void BM_TestBenchFrame(benchmark::State& state) {
    PlayStation(state, 5, 45, "a test-bench frame, the sliders moving");
}
BENCHMARK(BM_TestBenchFrame)->Iterations(100)->Unit(benchmark::kMicrosecond);

void BM_TestDriveFrame(benchmark::State& state) {
    PlayStation(state, 6, 60, "a test-drive frame, the car driving");
}
BENCHMARK(BM_TestDriveFrame)->Iterations(150)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    // Before anything reaches the physics library, so that every allocation it makes counts.
    btAlignedAllocSetCustom(CountedPhysicsAlloc, CountedPhysicsFree);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
