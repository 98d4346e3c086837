// What a resting car costs a station: the gameplay scene's first station with the bot playing,
// and beside it 0, 1, 2, 4, 8 and 16 more finished cars (dynamic bodies on their wheels, nobody
// driving) standing at rest on the factory floor behind the station. Each count builds the
// scene afresh, lets the cars come down onto their wheels and settle, then times the frames one
// by one. Reports the mean frame time for each count and how many of the extra cars sleep, then
// the slope of frame time against the number of cars by least squares; exits non-zero when a
// resting car costs more than 1 us a frame. Frames after a scene load (the station finished)
// are not counted.

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/Assets.h"
#include "content/BuildOrder.h"
#include "content/stations/FinishedCar.h"
#include "content/stations/Station.h"
#include "engine/core/Log.h"
#include "engine/physics/RigidBody.h"
#include "game/flow/MainMenu.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;
constexpr int kWarmUpFrames = 420;  // the cars land, settle on their springs and fall asleep
constexpr int kMeasuredFrames = 1200;
constexpr double kBudgetPerCarUs = 1.0;
constexpr std::array<int, 6> kCounts = {0, 1, 2, 4, 8, 16};

std::array<double, kCounts.size()> g_meanUs{};
std::array<int, kCounts.size()> g_runs{};
bool g_failed = false;

void BM_RestingCars(benchmark::State& state, std::size_t slot) {
    const int extra = kCounts[slot];
    engine::Log::SetEchoToStderr(false);
    engine::RuntimeOptions options;
    options.dataDir = "/tmp/carfactory-bench-resting-cars";
    options.writeInBackground = true;
    engine::Runtime rt(options);
    content::InstallAds(rt, adsdk::Network::House, options.seed);
    content::RegisterBuildOrder(rt);
    game::MainMenu::selectedLevelIndex = 0;
    if (!rt.LoadSceneNow("GamePlay")) {
        state.SkipWithError("the scene did not load");
        g_failed = true;
        return;
    }
    // Four to a row along the back of the hall, behind the first station, a car's length apart.
    std::vector<engine::RigidBody*> cars;
    {
        engine::Runtime::Batch batch(rt);
        const engine::Vec3 origin = content::stations::StationOrigin(0);
        for (int i = 0; i < extra; ++i) {
            vehicle::CarController& car =
                content::BuildFinishedCar(rt, nullptr, content::CarPaint(), false);
            car.Owner().SetPosition(origin + engine::Vec3(-7.5f + 5.0f * static_cast<float>(i % 4),
                                                          0.6f,
                                                          6.0f + 5.0f * static_cast<float>(i / 4)));
            cars.push_back(car.Owner().GetComponent<engine::RigidBody>());
        }
    }
    bot::Autoplay player;
    for (int i = 0; i < kWarmUpFrames; ++i) {
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
    }
    const std::uint64_t loadsBefore = rt.SceneLoadCount();
    double total = 0.0;
    int frames = 0;
    int asleep = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        player.BeforeFrame(rt);
        rt.Frame(kFrame);
        const double t =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (rt.SceneLoadCount() != loadsBefore) continue;  // the station ended: not this scene
        total += t;
        ++frames;
        if (frames == 1) {
            for (const engine::RigidBody* rb : cars) asleep += rb->IsSleeping() ? 1 : 0;
        }
    }
    const double mean = frames > 0 ? total / frames * 1e6 : 0.0;
    state.counters["extra_cars"] = extra;
    state.counters["asleep"] = asleep;
    state.counters["frames"] = frames;
    state.counters["mean_us"] = mean;
    g_meanUs[slot] += mean;
    ++g_runs[slot];
}

}  // namespace

int main(int argc, char** argv) {
    for (std::size_t slot = 0; slot < kCounts.size(); ++slot) {
        const std::string name = "RestingCars/extra:" + std::to_string(kCounts[slot]);
        benchmark::RegisterBenchmark(name.c_str(), BM_RestingCars, slot)
            ->Iterations(kMeasuredFrames)
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Least squares over the counts that ran.
    double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
    for (std::size_t slot = 0; slot < kCounts.size(); ++slot) {
        if (g_runs[slot] == 0) continue;
        const double x = kCounts[slot];
        const double y = g_meanUs[slot] / g_runs[slot];
        n += 1;
        sx += x;
        sy += y;
        sxx += x * x;
        sxy += x * y;
    }
    if (n >= 2 && n * sxx - sx * sx > 0) {
        const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
        std::printf("slope: %.3f us a frame for each resting car (target <= %.1f)\n", slope,
                    kBudgetPerCarUs);
        if (slope > kBudgetPerCarUs) {
            std::fprintf(stderr, "target missed: a resting car costs %.3f us a frame\n", slope);
            g_failed = true;
        }
    }
    return g_failed ? 1 : 0;
}

