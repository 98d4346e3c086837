#pragma once

// The simulated ad network behind the SDK's public classes: a worker thread that takes the
// main thread's commands, keeps a timeline of what falls due (loads, rewards) and raises the
// ads' events, and the queue through which everything raised there reaches the main thread
// at the time it is due. Internal to the SDK (and its tests).

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "packages/adsdk/AdOverlay.h"
#include "packages/adsdk/AdSdk.h"

// In a browser page without threads the SDK's thread is not started: each drain that would wait
// for it does its pass there and then, with the same commands and the same due times, so the
// events come in the same order at the same frames.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define CARFACTORY_ADS_STEPPED 1
#endif

namespace adsdk {
namespace detail {

enum class Kind { Banner, Interstitial, Rewarded, RewardedInterstitial };

AdFormat FormatOf(Kind kind);

using Plain = std::shared_ptr<const std::vector<std::function<void()>>>;
using WithError = std::shared_ptr<const std::vector<std::function<void(const AdFailure&)>>>;
using WithReward = std::shared_ptr<const std::vector<std::function<void(const Reward&)>>>;

// An ad's handlers as they were when a command was given; the SDK's thread calls these.
struct EventSet {
    Plain loaded, opening, closed;
    WithError failedToLoad, failedToShow;
    WithReward reward;
    RewardedInterstitial::LoadCallback loadCallback;
    std::shared_ptr<RewardedInterstitial> loadedAd;
    std::function<void(const Reward&)> onReward;
    std::function<void(const StartStatus&)> onStarted;
};

enum class CommandType { Start, Load, Show, Close, Click, Release };

struct Command {
    CommandType type;
    double time = 0.0;
    std::uint64_t adId = 0;
    Kind kind = Kind::Banner;
    EventSet events;
};

// An action for the main thread. Ordered by when it is due, then by what raised it: main-thread
// posts before SDK events, each side in its own deterministic order.
struct Item {
    double due;
    int origin;  // 0 main thread, 1 SDK thread
    std::uint64_t seq;
    std::uint32_t sub;
    std::uint64_t adId;  // 0: not tied to an ad; else dropped once that ad is released
    std::function<void()> action;
};

bool Before(const Item& a, const Item& b);

// The main thread's view of one ad; only the main thread touches it.
struct MainAd {
    Kind kind = Kind::Banner;
    BannerSize size;
    AdPosition position = AdPosition::Top;
    bool shown = true;  // banners: visible once loaded until hidden
    bool loaded = false;
    bool presenting = false;
    bool rewardEarned = false;
    double presentedAt = 0.0;
    AdCard card;
    std::uint64_t visibleSince = 0;  // order of appearance; 0 while not visible
    // The owning ad object's handlers as they are now (the object outlives this entry, unless
    // it was released while showing: then the handlers it had then).
    std::function<EventSet()> events;
    // Full-screen ads: its object let go of it while it was showing; it stays until closed.
    bool released = false;
};

AdCard TestCard();

class Core;

/// The core whose event the calling thread is raising now (the SDK's thread inside a
/// handler), or null.
Core* RaisingCore();

/// The network of one runtime. Commands go from the main thread to the worker; what the
/// worker raises comes back as actions that the main thread runs in Drain once they are due.
class Core {
public:
    Core(engine::Runtime& rt, Settings settings);
    /// Stops the worker and waits for it; what is still on the timeline is dropped.
    ~Core();

    const Settings& GetSettings() const { return settings_; }
    engine::Runtime& Rt() const { return rt_; }

    // ---- main thread ----

    std::uint64_t NewAd(Kind kind, BannerSize size, AdPosition position);
    MainAd* Find(std::uint64_t id);
    /// Hands a command to the worker, stamped with the runtime's real time; starts the worker
    /// on the first one.
    void Submit(Command command);
    /// Forgets an ad. A full-screen ad that is showing stays until the player closes it, and
    /// raises its events to `last`, the handlers its object had when it let go.
    void Release(std::uint64_t id, EventSet last = {});
    void PostFromMain(std::function<void()> action);
    /// Runs every action due by `now`, after the SDK's thread has caught up with it.
    void Drain(double now);

    // ---- SDK thread ----

    /// Queues an action for the main thread, due with the event being raised.
    void PostFromWorker(std::function<void()> action);

    int startCount = 0;
    bool pauseAppOnBackground = false;
    Targeting targeting;
    bool dirty_ = false;
    std::uint64_t visibleOrder_ = 1;
    std::map<std::uint64_t, MainAd> ads_;

private:
    struct WorkerAd {
        Kind kind = Kind::Banner;
        bool loaded = false;
        bool showing = false;
        AdCard card;
    };
    enum class TimedWhat { Started, LoadDone, RewardEarned };
    struct Timed {
        double due;
        std::uint64_t order;
        std::uint64_t adId;
        TimedWhat what;
        bool filled;
        AdCard card;
        EventSet events;
    };

    double Uniform();
    double Latency();
    void Schedule(Timed t);
    void WorkerLoop();
    /// One pass of the SDK's thread over what it was given: false when it was told to stop.
    bool WorkerPass(std::vector<Command>& commands, bool wait);
    template <class F>
    void RaiseEvent(double due, std::uint64_t adId, std::function<void()> internal, F&& raise);
    template <class List, class... A>
    static void CallAll(const List& list, const A&... args);
    void RaiseBefore(double time);
    void RaiseDue(double upTo);
    /// Takes the timeline's entries that `drop` picks off it, their handlers kept for the main
    /// thread.
    template <class Pred>
    void DropTimed(Pred drop);
    void Fire(Timed& t);
    void Apply(Command& c);

    engine::Runtime& rt_;
    Settings settings_;

    // Main thread only.
    std::uint64_t nextAdId_ = 1;
    std::vector<Item> ready_;
    std::vector<std::uint64_t> released_;
    std::vector<EventSet> letGo_;
    std::vector<std::uint64_t> closedReleased_;  // released while showing, closed in this drain

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Command> inbox_;
    std::vector<Item> outbox_;
    std::vector<std::uint64_t> releases_;
    // What the SDK's thread is done with (handlers, load callbacks, the rewarded interstitial a
    // load made): let go on the main thread, so that no last owner of anything the game made,
    // nor of the core, ends on the SDK's thread.
    std::vector<EventSet> handedBack_;
    std::uint64_t submitted_ = 0;
    std::uint64_t processed_ = 0;
    std::uint64_t mainSeq_ = 0;
    double advanceTo_ = -1.0;
    double advancedTo_ = -1.0;
    double nextDue_ = 1e300;
    bool busy_ = false;
    bool stop_ = false;

    // SDK thread only.
    std::map<std::uint64_t, WorkerAd> workerAds_;
    std::vector<Timed> timeline_;
    std::uint64_t timedOrder_ = 0;
    std::uint64_t raiseSeq_ = 0;
    std::uint64_t showing_ = 0;
    std::mt19937 random_;
    std::vector<EventSet> spent_;  // handed back at the end of each pass

    std::thread worker_;
};

}  // namespace detail
}  // namespace adsdk
