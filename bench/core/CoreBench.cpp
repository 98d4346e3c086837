// Event raising and a steady-state gameplay frame: time per call and heap allocations.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <unordered_map>

#include "bench/support/AllocationCounter.h"
#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "game/core/EventManager.h"
#include "game/flow/MainMenu.h"

namespace {

bool g_targetMissed = false;

struct Sink : engine::Component {
    int hits = 0;
    void Hit() { benchmark::DoNotOptimize(++hits); }
};

void Report(benchmark::State& state, std::uint64_t allocations, const char* what) {
    state.counters["allocs_per_iter"] = benchmark::Counter(static_cast<double>(allocations) /
                                                           static_cast<double>(state.iterations()));
    if (allocations != 0) {
        std::fprintf(stderr, "target missed: %s made %llu heap allocations\n", what,
                     static_cast<unsigned long long>(allocations));
        g_targetMissed = true;
    }
}

void BM_TriggerEventFourListeners(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench";
    engine::Runtime rt(options);
    rt.CreateObject("Bus").AddComponent<game::EventManager>();
    for (const char* other : {"CarWelding", "StopWelding", "CarPaintEvent", "CarStoppaint",
                              "NextWelding", "LevelNextpart"}) {
        auto& s = rt.CreateObject(other).AddComponent<Sink>();
        game::EventManager::StartListening(other, {&s, &Sink::Hit});
    }
    for (int i = 0; i < 3; ++i) {
        auto& s = rt.CreateObject("extra").AddComponent<Sink>();
        game::EventManager::StartListening("CarWelding", {&s, &Sink::Hit});
    }
    bench_support::AllocationScope allocs;
    if (state.range(0) == 0) {
        // As the game raises it: a name of `events`, hashed when the game is built.
        for (auto _ : state) game::EventManager::TriggerEvent(game::events::kCarWelding);
    } else {
        // A name only known at run time, hashed at each raise.
        const std::string name = "CarWelding";
        for (auto _ : state) {
            benchmark::DoNotOptimize(name.data());
            game::EventManager::TriggerEvent(name);
        }
    }
    Report(state, allocs.Count(), "TriggerEvent");
}
BENCHMARK(BM_TriggerEventFourListeners)->ArgName("runtime_name")->Arg(0)->Arg(1);

// For comparison in the same run: the bus as it was, a standard hash map keyed by string with
// the same hash (a division by a prime per lookup), raising the same four listeners.
void BM_TriggerEventStandardMapForComparison(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench";
    engine::Runtime rt(options);
    std::unordered_map<std::string, engine::ListenerList<>, game::EventNameHash, std::equal_to<>>
        map;
    for (const char* name : {"CarWelding", "StopWelding", "CarPaintEvent", "CarStoppaint",
                             "NextWelding", "LevelNextpart"}) {
        auto& s = rt.CreateObject(name).AddComponent<Sink>();
        map[name].Add({&s, &Sink::Hit});
    }
    for (int i = 0; i < 3; ++i) {
        auto& s = rt.CreateObject("extra").AddComponent<Sink>();
        map["CarWelding"].Add({&s, &Sink::Hit});
    }
    const std::string name = "CarWelding";
    bench_support::AllocationScope allocs;
    for (auto _ : state) {
        benchmark::DoNotOptimize(name.data());
        auto it = map.find(std::string_view(name));
        if (it != map.end()) it->second.Raise();
    }
    Report(state, allocs.Count(), "the standard-map raise");
}
BENCHMARK(BM_TriggerEventStandardMapForComparison);

void BM_GameplayFrameBothButtonsHeld(benchmark::State& state) {
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench";
    engine::Runtime rt(options);
    content::RegisterBuildOrder(rt);
    game::MainMenu::selectedLevelIndex = 0;
    rt.LoadSceneNow("GamePlay");
    rt.Input().SetButton("Fire1", true);
    rt.Input().SetButton("Fire2", true);
    // Past the objective reveal and its closing wait: the steady state.
    for (int i = 0; i < 600; ++i) rt.Frame(1.0f / 60.0f);
    bench_support::AllocationScope allocs;
    for (auto _ : state) rt.Frame(1.0f / 60.0f);
    Report(state, allocs.Count(), "a gameplay frame");
}
BENCHMARK(BM_GameplayFrameBothButtonsHeld);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_targetMissed ? 1 : 0;
}
