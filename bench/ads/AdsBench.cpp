// The ad SDK's share of a frame: the main-thread queue and the overlay, with both banners
// showing (steady state) and with a full-screen ad counting down. Reports the time and the
// heap allocations per frame, and exits non-zero when a steady frame allocates.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

#include "bench/support/AllocationCounter.h"
#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "game/ads/AdsManagerAR.h"
#include "packages/adsdk/AdOverlay.h"

namespace {

bool g_missed = false;
constexpr float kFrame = 1.0f / 60.0f;

struct Scene {
    engine::Runtime rt;
    Scene() : rt(Options()) {
        engine::Log::SetEchoToStderr(false);
        adsdk::Settings s;
        s.network = adsdk::Network::Test;
        s.rewardCountdown = 1e6f;  // a countdown that outlasts the benchmark
        adsdk::Install(rt, s);
        rt.RegisterScene("Ads", [](engine::Runtime& r) {
            r.CreateObject("AdsManager").AddComponent<game::AdsManagerAR>();
        });
        rt.LoadSceneNow("Ads");
        for (int i = 0; i < 10; ++i) rt.Frame(kFrame);
    }
    static engine::RuntimeOptions Options() {
        engine::RuntimeOptions o;
        o.dataDir = "/tmp/carfactory-bench-ads";
        return o;
    }
};

void Report(benchmark::State& state, std::uint64_t made, const char* what) {
    state.counters["allocs_per_frame"] =
        static_cast<double>(made) / static_cast<double>(state.iterations());
    if (made != 0) {
        std::fprintf(stderr, "target missed: %s made %llu heap allocations\n", what,
                     static_cast<unsigned long long>(made));
        g_missed = true;
    }
}

void BM_FrameWithBanners(benchmark::State& state) {
    Scene s;
    if (adsdk::VisibleAds(s.rt).size() != 2) state.SkipWithError("the banners are not showing");
    const std::uint64_t before = bench_support::AllocationCount();
    for (auto _ : state) s.rt.Frame(kFrame);
    Report(state, bench_support::AllocationCount() - before, "a frame with two banners");
}
BENCHMARK(BM_FrameWithBanners);

void BM_FrameWithRewardedCountdown(benchmark::State& state) {
    Scene s;
    game::AdsManagerAR* m = game::AdsManagerAR::Instance();
    m->RequestAndLoadRewardedAd();
    s.rt.Frame(kFrame);
    m->ShowRewardedAd();
    for (int i = 0; i < 70; ++i) s.rt.Frame(kFrame);  // past the first countdown line
    if (adsdk::VisibleAds(s.rt).size() != 3) state.SkipWithError("the rewarded ad is not showing");
    const std::uint64_t before = bench_support::AllocationCount();
    std::uint64_t frames = 0;
    for (auto _ : state) {
        s.rt.Frame(kFrame);
        ++frames;
    }
    // The countdown line is rewritten once a second; nothing else allocates.
    const std::uint64_t made = bench_support::AllocationCount() - before;
    state.counters["allocs_per_frame"] = static_cast<double>(made) / static_cast<double>(frames);
    if (made > frames / 60 + 1) {
        std::fprintf(stderr, "target missed: a countdown frame allocates more than its line\n");
        g_missed = true;
    }
}
BENCHMARK(BM_FrameWithRewardedCountdown);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return g_missed ? EXIT_FAILURE : EXIT_SUCCESS;
}
