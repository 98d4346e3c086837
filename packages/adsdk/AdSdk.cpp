#include "packages/adsdk/AdSdk.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <map>
#include <mutex>
#include <random>
#include <thread>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "packages/adsdk/AdOverlay.h"

namespace adsdk {
namespace detail {

enum class Kind { Banner, Interstitial, Rewarded, RewardedInterstitial };

AdFormat FormatOf(Kind kind) {
    switch (kind) {
        case Kind::Banner:
            return AdFormat::Banner;
        case Kind::Interstitial:
            return AdFormat::Interstitial;
        case Kind::Rewarded:
            return AdFormat::Rewarded;
        case Kind::RewardedInterstitial:
            return AdFormat::RewardedInterstitial;
    }
    return AdFormat::Banner;
}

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

bool Before(const Item& a, const Item& b) {
    return std::tie(a.due, a.origin, a.seq, a.sub) < std::tie(b.due, b.origin, b.seq, b.sub);
}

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
    // The owning ad object's handlers as they are now (the object outlives this entry).
    std::function<EventSet()> events;
};

// Context of an event raised on the SDK's thread, read by PostToMainThread.
struct RaiseContext {
    Core* core;
    double due;
    std::uint64_t seq;
    std::uint32_t sub;
    std::uint64_t adId;
};
thread_local RaiseContext* tlsRaise = nullptr;
// Set on the SDK's own thread.
thread_local bool tlsOnWorker = false;

AdCard TestCard() {
    AdCard c;
    c.title = "Test Ad";
    c.body = "This is a test ad. Nothing here is for sale.";
    c.callToAction = "Learn more";
    c.link = "https://example.com/test-ad";
    c.background = {0.16f, 0.18f, 0.22f, 1.0f};
    c.accent = {0.3f, 0.75f, 0.45f, 1.0f};
    return c;
}

class Core {
public:
    Core(engine::Runtime& rt, Settings settings) : rt_(rt), settings_(std::move(settings)) {
        if (settings_.catalogue.size() > Settings::kMaxCards) {
            settings_.catalogue.resize(Settings::kMaxCards);
        }
        // Unusable numbers fall back to the defaults rather than stall or never fill.
        const Settings defaults;
        auto sane = [](float v, float lo, float hi, float fallback) {
            return (v >= lo && v <= hi) ? v : fallback;
        };
        settings_.fillRate = sane(settings_.fillRate, 0.0f, 1.0f, defaults.fillRate);
        settings_.minLatency = sane(settings_.minLatency, 0.0f, 30.0f, defaults.minLatency);
        settings_.maxLatency =
            sane(settings_.maxLatency, settings_.minLatency, 30.0f, settings_.minLatency);
        settings_.interstitialCloseDelay =
            sane(settings_.interstitialCloseDelay, 0.0f, 30.0f, defaults.interstitialCloseDelay);
        settings_.rewardCountdown =
            sane(settings_.rewardCountdown, 0.0f, 60.0f, defaults.rewardCountdown);
        random_.seed(settings_.seed);
    }

    ~Core() {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
        }
        wake_.notify_all();
        if (worker_.joinable()) worker_.join();
    }

    const Settings& GetSettings() const { return settings_; }
    engine::Runtime& Rt() const { return rt_; }

    // ---- main thread ----

    std::uint64_t NewAd(Kind kind, BannerSize size, AdPosition position) {
        const std::uint64_t id = nextAdId_++;
        MainAd& ad = ads_[id];
        ad.kind = kind;
        ad.size = size;
        ad.position = position;
        return id;
    }

    MainAd* Find(std::uint64_t id) {
        auto it = ads_.find(id);
        return it == ads_.end() ? nullptr : &it->second;
    }

    void Submit(Command command) {
        command.time = rt_.RealTime();
        std::lock_guard lock(mutex_);
        if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
        inbox_.push_back(std::move(command));
        ++submitted_;
        wake_.notify_all();
    }

    void Release(std::uint64_t id) {
        if (tlsOnWorker) {
            // The last owner of an ad let go of it on this thread (a failed load's unused
            // ad): the main thread forgets it at its next drain.
            std::lock_guard lock(mutex_);
            releases_.push_back(id);
            return;
        }
        if (ads_.erase(id) == 0) return;
        dirty_ = true;
        Command c;
        c.type = CommandType::Release;
        c.adId = id;
        Submit(std::move(c));
    }

    void PostFromMain(std::function<void()> action) {
        std::lock_guard lock(mutex_);
        outbox_.push_back(Item{rt_.RealTime(), 0, mainSeq_++, 0, 0, std::move(action)});
    }

    // Runs every action due by `now`, after the SDK's thread has caught up with it.
    void Drain(double now) {
        {
            std::unique_lock lock(mutex_);
            if (submitted_ != processed_ || nextDue_ <= now) {
                if (advanceTo_ < now) advanceTo_ = now;
                wake_.notify_all();
                done_.wait(
                    lock, [&] { return submitted_ == processed_ && advancedTo_ >= now && !busy_; });
            }
            ready_.clear();
            released_.swap(releases_);
            for (std::size_t i = 0; i < outbox_.size();) {
                if (outbox_[i].due <= now) {
                    ready_.push_back(std::move(outbox_[i]));
                    outbox_[i] = std::move(outbox_.back());
                    outbox_.pop_back();
                } else {
                    ++i;
                }
            }
        }
        for (std::uint64_t id : released_) Release(id);
        released_.clear();
        std::sort(ready_.begin(), ready_.end(), Before);
        for (Item& item : ready_) {
            if (item.adId != 0 && Find(item.adId) == nullptr) continue;  // released meanwhile
            try {
                item.action();
            } catch (const std::exception& e) {
                engine::Log::Error(std::string("ad event action failed: ") + e.what());
            }
        }
        ready_.clear();
    }

    // ---- SDK thread ----

    void PostFromWorker(std::function<void()> action) {
        RaiseContext& ctx = *tlsRaise;
        std::lock_guard lock(mutex_);
        outbox_.push_back(Item{ctx.due, 1, ctx.seq, ctx.sub++, ctx.adId, std::move(action)});
    }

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

    double Uniform() { return static_cast<double>(random_() >> 8) * (1.0 / 16777216.0); }

    double Latency() {
        if (settings_.network != Network::House) return 0.0;
        return settings_.minLatency + (settings_.maxLatency - settings_.minLatency) * Uniform();
    }

    void Schedule(Timed t) {
        t.order = timedOrder_++;
        auto at = std::upper_bound(timeline_.begin(), timeline_.end(), t,
                                   [](const Timed& a, const Timed& b) {
                                       return std::tie(a.due, a.order) < std::tie(b.due, b.order);
                                   });
        timeline_.insert(at, std::move(t));
    }

    void WorkerLoop() {
        tlsOnWorker = true;
        std::vector<Command> commands;
        for (;;) {
            double target = 0.0;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock,
                           [&] { return stop_ || !inbox_.empty() || advanceTo_ > advancedTo_; });
                if (stop_) return;
                commands.swap(inbox_);
                target = advanceTo_;
                busy_ = true;
            }
            for (Command& c : commands) {
                // What falls due at the very time of a command is raised after it: a load
                // never completes within the frame that asked for it.
                RaiseBefore(c.time);
                Apply(c);
            }
            RaiseDue(target);
            const std::size_t count = commands.size();
            commands.clear();
            {
                std::lock_guard lock(mutex_);
                processed_ += count;
                if (advancedTo_ < target) advancedTo_ = target;
                nextDue_ = timeline_.empty() ? 1e300 : timeline_.front().due;
                busy_ = false;
            }
            done_.notify_all();
        }
    }

    // Calls `raise` on this thread as the event of `adId` due at `due`; what its handlers queue
    // for the main thread follows `internal`, the SDK's own bookkeeping of the event.
    template <class F>
    void RaiseEvent(double due, std::uint64_t adId, std::function<void()> internal, F&& raise) {
        RaiseContext ctx{this, due, raiseSeq_++, 0, adId};
        tlsRaise = &ctx;
        if (internal) PostFromWorker(std::move(internal));
        try {
            raise();
        } catch (const std::exception& e) {
            PostFromWorker([what = std::string(e.what())] {
                engine::Log::Error("ad event handler failed: " + what);
            });
        }
        tlsRaise = nullptr;
    }

    template <class List, class... A>
    static void CallAll(const List& list, const A&... args) {
        if (!list) return;
        for (const auto& h : *list) {
            if (h) h(args...);
        }
    }

    void RaiseBefore(double time) {
        while (!timeline_.empty() && timeline_.front().due < time) {
            Timed t = std::move(timeline_.front());
            timeline_.erase(timeline_.begin());
            Fire(t);
        }
    }

    void RaiseDue(double upTo) {
        while (!timeline_.empty() && timeline_.front().due <= upTo) {
            Timed t = std::move(timeline_.front());
            timeline_.erase(timeline_.begin());
            Fire(t);
        }
    }

    void Fire(Timed& t) {
        switch (t.what) {
            case TimedWhat::Started:
                RaiseEvent(t.due, 0, nullptr, [&] {
                    if (t.events.onStarted) t.events.onStarted(StartStatus{});
                });
                break;
            case TimedWhat::LoadDone: {
                auto it = workerAds_.find(t.adId);
                if (it == workerAds_.end()) return;
                WorkerAd& ad = it->second;
                ad.loaded = t.filled;
                ad.card = t.card;
                const std::uint64_t id = t.adId;
                const AdFailure error{AdFailure::NoFill, "No fill."};
                std::function<void()> internal;
                if (t.filled) {
                    internal = [this, id, card = t.card] {
                        if (MainAd* m = Find(id)) {
                            m->loaded = true;
                            m->card = card;
                            dirty_ = true;
                        }
                    };
                } else {
                    internal = [this, id] {
                        if (MainAd* m = Find(id)) m->loaded = false;
                    };
                }
                RaiseEvent(t.due, id, std::move(internal), [&] {
                    if (ad.kind == Kind::RewardedInterstitial) {
                        if (t.events.loadCallback) {
                            t.events.loadCallback(t.filled ? t.events.loadedAd : nullptr,
                                                  t.filled ? nullptr : &error);
                        }
                    } else if (t.filled) {
                        CallAll(t.events.loaded);
                    } else {
                        CallAll(t.events.failedToLoad, error);
                    }
                });
                break;
            }
            case TimedWhat::RewardEarned: {
                auto it = workerAds_.find(t.adId);
                if (it == workerAds_.end() || !it->second.showing) return;
                const std::uint64_t id = t.adId;
                RaiseEvent(
                    t.due, id,
                    [this, id] {
                        if (MainAd* m = Find(id)) {
                            m->rewardEarned = true;
                            dirty_ = true;
                        }
                    },
                    [&] {
                        const Reward reward;
                        if (t.events.onReward) t.events.onReward(reward);
                        CallAll(t.events.reward, reward);
                    });
                break;
            }
        }
    }

    void Apply(Command& c) {
        switch (c.type) {
            case CommandType::Start: {
                Timed t{c.time + Latency(), 0, 0, TimedWhat::Started, true, {}, c.events};
                Schedule(std::move(t));
                break;
            }
            case CommandType::Load: {
                WorkerAd& ad = workerAds_[c.adId];
                ad.kind = c.kind;
                // A new load replaces one still on its way.
                std::erase_if(timeline_, [&](const Timed& t) {
                    return t.adId == c.adId && t.what == TimedWhat::LoadDone;
                });
                bool filled = false;
                AdCard card;
                const double latency = Latency();
                switch (settings_.network) {
                    case Network::None:
                        break;
                    case Network::Test:
                        filled = true;
                        card = TestCard();
                        break;
                    case Network::House: {
                        const double fill = Uniform();
                        const double pick = Uniform();
                        if (!settings_.catalogue.empty() && fill < settings_.fillRate) {
                            filled = true;
                            const auto n = settings_.catalogue.size();
                            card = settings_.catalogue[std::min<std::size_t>(
                                static_cast<std::size_t>(pick * static_cast<double>(n)), n - 1)];
                        }
                        break;
                    }
                }
                Schedule(Timed{c.time + latency, 0, c.adId, TimedWhat::LoadDone, filled,
                               std::move(card), c.events});
                break;
            }
            case CommandType::Show: {
                auto it = workerAds_.find(c.adId);
                const std::uint64_t id = c.adId;
                AdFailure error{AdFailure::NotReady, "The ad has not loaded."};
                if (it != workerAds_.end() && it->second.loaded && showing_ != 0) {
                    error = AdFailure{AdFailure::AlreadyShowing, "Another ad is showing."};
                }
                if (it == workerAds_.end() || !it->second.loaded || showing_ != 0) {
                    RaiseEvent(c.time, id, nullptr, [&] { CallAll(c.events.failedToShow, error); });
                    break;
                }
                WorkerAd& ad = it->second;
                ad.loaded = false;  // a full-screen ad is shown once
                ad.showing = true;
                showing_ = id;
                const double at = c.time;
                RaiseEvent(
                    at, id,
                    [this, id, at] {
                        if (MainAd* m = Find(id)) {
                            m->loaded = false;
                            m->presenting = true;
                            m->presentedAt = at;
                            dirty_ = true;
                        }
                    },
                    [&] { CallAll(c.events.opening); });
                if (ad.kind == Kind::Rewarded || ad.kind == Kind::RewardedInterstitial) {
                    Schedule(Timed{at + settings_.rewardCountdown,
                                   0,
                                   id,
                                   TimedWhat::RewardEarned,
                                   true,
                                   {},
                                   c.events});
                }
                break;
            }
            case CommandType::Close: {
                auto it = workerAds_.find(c.adId);
                if (it == workerAds_.end() || !it->second.showing) break;
                it->second.showing = false;
                showing_ = 0;
                const std::uint64_t id = c.adId;
                std::erase_if(timeline_, [&](const Timed& t) { return t.adId == id; });
                RaiseEvent(
                    c.time, id,
                    [this, id] {
                        if (MainAd* m = Find(id)) {
                            m->presenting = false;
                            dirty_ = true;
                        }
                    },
                    [&] { CallAll(c.events.closed); });
                break;
            }
            case CommandType::Click:
                RaiseEvent(c.time, c.adId, nullptr, [&] {
                    CallAll(c.events.opening);
                    CallAll(c.events.closed);
                });
                break;
            case CommandType::Release:
                if (showing_ == c.adId) showing_ = 0;
                workerAds_.erase(c.adId);
                std::erase_if(timeline_, [&](const Timed& t) { return t.adId == c.adId; });
                break;
        }
    }

    engine::Runtime& rt_;
    Settings settings_;

    // Main thread only.
    std::uint64_t nextAdId_ = 1;
    std::vector<Item> ready_;
    std::vector<std::uint64_t> released_;

    // Shared, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    std::vector<Command> inbox_;
    std::vector<Item> outbox_;
    std::vector<std::uint64_t> releases_;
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

    std::thread worker_;
};

}  // namespace detail
}  // namespace adsdk

namespace adsdk {
namespace {

using detail::Command;
using detail::CommandType;
using detail::Core;
using detail::EventSet;
using detail::Kind;
using detail::MainAd;

const char* PositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    return "Top";
}

engine::Vec2 AnchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1.0f};
        case AdPosition::Bottom:
            return {0.5f, 0.0f};
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 1.0f};
}

// Wider than any window: a full-width banner or a full-screen backdrop reaches every edge.
constexpr float kCoverAll = 8192.0f;
constexpr float kMargin = 8.0f;

const char* FormatLabel(const MainAd& ad) {
    switch (ad.kind) {
        case Kind::Banner:
            if (ad.size.fullWidth) return "full-width banner";
            if (ad.size.width == 300 && ad.size.height == 250) return "medium rectangle";
            return "banner";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded ad";
        case Kind::RewardedInterstitial:
            return "rewarded interstitial";
    }
    return "ad";
}

bool IsVisible(const MainAd& ad) {
    if (ad.kind == Kind::Banner) return ad.loaded && ad.shown;
    return ad.presenting;
}

}  // namespace

/// Takes the clicks of the overlay's buttons.
class AdClicks : public engine::Component {
public:
    std::weak_ptr<Core> core;
    void ClickBanner(int position);
    void ClickAction();
    void ClickClose();
    void ClickBackdrop() {}
};

/// The SDK of one runtime: its core, and the overlay objects that show what is visible.
class AdSystem : public engine::System {
public:
    AdSystem(engine::Runtime& rt, Settings settings)
        : rt_(rt), core_(std::make_shared<Core>(rt, std::move(settings))) {}

    void FrameStep() override {
        core_->Drain(rt_.RealTime());
        UpdateOverlay();
    }

    const std::shared_ptr<Core>& GetCore() const { return core_; }
    // The visible full-screen ad, or 0.
    std::uint64_t FullScreenAd() const;
    bool Closable(const MainAd& ad) const;
    std::vector<VisibleAd> Visible() const;

private:
    void UpdateOverlay();
    engine::SceneObject& Root();
    engine::SceneObject& BannerObject(AdPosition position);
    engine::SceneObject& FullScreenObject();
    void Fill(engine::SceneObject& object, std::uint64_t id, const MainAd& ad);

    engine::Runtime& rt_;
    std::shared_ptr<Core> core_;
    engine::Ref<engine::SceneObject> root_;
    engine::Ref<engine::SceneObject> banners_[7];
    engine::Ref<engine::SceneObject> fullScreen_;
    std::vector<std::pair<std::uint64_t, std::string>> shownLast_;  // for the log
    int badgeSeconds_ = -1;
};

namespace {

AdSystem& SystemOf(engine::Runtime& rt) {
    if (auto* s = rt.GetSystem<AdSystem>()) return *s;
    Settings defaults;
    defaults.seed = rt.Options().seed;
    auto system = std::make_unique<AdSystem>(rt, std::move(defaults));
    AdSystem& ref = *system;
    rt.AddSystem(std::move(system));
    return ref;
}

std::shared_ptr<Core> CurrentCore() {
    return SystemOf(engine::Runtime::Current()).GetCore();
}

}  // namespace

void AdClicks::ClickBanner(int position) {
    auto c = core.lock();
    if (!c) return;
    for (auto& [id, ad] : c->ads_) {
        if (ad.kind == Kind::Banner && IsVisible(ad) && static_cast<int>(ad.position) == position) {
            GetRuntime().GetPlatform().OpenAddress(ad.card.link);
            Command cmd;
            cmd.type = CommandType::Click;
            cmd.adId = id;
            if (ad.events) cmd.events = ad.events();
            c->Submit(std::move(cmd));
            return;
        }
    }
}

void AdClicks::ClickAction() {
    auto c = core.lock();
    auto* system = GetRuntime().GetSystem<AdSystem>();
    if (!c || system == nullptr) return;
    if (MainAd* ad = c->Find(system->FullScreenAd())) {
        GetRuntime().GetPlatform().OpenAddress(ad->card.link);
    }
}

void AdClicks::ClickClose() {
    auto c = core.lock();
    auto* system = GetRuntime().GetSystem<AdSystem>();
    if (!c || system == nullptr) return;
    const std::uint64_t id = system->FullScreenAd();
    MainAd* ad = c->Find(id);
    if (ad == nullptr || !system->Closable(*ad)) return;
    Command cmd;
    cmd.type = CommandType::Close;
    cmd.adId = id;
    if (ad->events) cmd.events = ad->events();
    c->Submit(std::move(cmd));
}

std::uint64_t AdSystem::FullScreenAd() const {
    for (const auto& [id, ad] : core_->ads_) {
        if (ad.kind != Kind::Banner && ad.presenting) return id;
    }
    return 0;
}

bool AdSystem::Closable(const MainAd& ad) const {
    if (!ad.presenting) return false;
    if (ad.kind == Kind::Interstitial) {
        return rt_.RealTime() >=
               ad.presentedAt + core_->GetSettings().interstitialCloseDelay - 1e-9;
    }
    return ad.rewardEarned;
}

std::vector<VisibleAd> AdSystem::Visible() const {
    std::vector<std::pair<std::uint64_t, VisibleAd>> list;
    for (const auto& [id, ad] : core_->ads_) {
        if (!IsVisible(ad)) continue;
        const std::uint64_t order = (ad.kind == Kind::Banner ? 0 : (1ull << 62)) + ad.visibleSince;
        list.push_back({order, VisibleAd{detail::FormatOf(ad.kind), id, ad.position, ad.card.title,
                                         ad.card.link, Closable(ad)}});
    }
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VisibleAd> out;
    for (auto& [order, v] : list) out.push_back(std::move(v));
    return out;
}

engine::SceneObject& AdSystem::Root() {
    if (engine::SceneObject* r = root_.Get(); r != nullptr && !r->DestroyPending()) return *r;
    engine::SceneObject& r = rt_.CreateObject(kOverlayName);
    r.DontDestroyOnLoad();
    r.AddComponent<AdClicks>().core = core_;
    root_ = &r;
    for (auto& b : banners_) b = nullptr;
    fullScreen_ = nullptr;
    // Made with the root, so that whoever looks for its close control finds it at once.
    FullScreenObject();
    return r;
}

engine::SceneObject& AdSystem::BannerObject(AdPosition position) {
    const int index = static_cast<int>(position);
    if (engine::SceneObject* o = banners_[index].Get()) return *o;
    engine::SceneObject& root = Root();
    engine::SceneObject& o =
        rt_.CreateObject(std::string(PositionName(position)) + "Banner", &root);
    o.AddComponent<AdView>();
    auto& button = o.AddComponent<engine::Button>();
    button.onClick.Add(engine::Listener<>::WithArgument(root.GetComponent<AdClicks>(),
                                                        &AdClicks::ClickBanner, index));
    o.SetActive(false);
    banners_[index] = &o;
    return o;
}

engine::SceneObject& AdSystem::FullScreenObject() {
    if (engine::SceneObject* o = fullScreen_.Get()) return *o;
    engine::SceneObject& root = Root();
    AdClicks* clicks = root.GetComponent<AdClicks>();
    engine::SceneObject& o = rt_.CreateObject("FullScreen", &root);
    // A panel on a root-level object covers the window, and so takes every click below it.
    o.AddComponent<engine::PanelGroup>();
    engine::SceneObject& backdrop = rt_.CreateObject("Backdrop", &o);
    auto& view = backdrop.AddComponent<AdView>();
    view.fullScreen = true;
    view.rect = {{0.5f, 0.5f}, {0, 0}, {kCoverAll, kCoverAll}};
    backdrop.AddComponent<engine::Button>().onClick.Add(
        engine::Listener<>(clicks, &AdClicks::ClickBackdrop));
    engine::SceneObject& action = rt_.CreateObject("Action", &o);
    auto& actionButton = action.AddComponent<engine::Button>();
    actionButton.rect = {{0.5f, 0.5f}, {0, -120}, {320, 64}};
    actionButton.onClick.Add(engine::Listener<>(clicks, &AdClicks::ClickAction));
    engine::SceneObject& close = rt_.CreateObject("Close", &o);
    auto& closeButton = close.AddComponent<engine::Button>();
    closeButton.rect = {{0.5f, 0.5f}, {350, 215}, {120, 48}};
    closeButton.label = "Close";
    closeButton.onClick.Add(engine::Listener<>(clicks, &AdClicks::ClickClose));
    o.SetActive(false);
    fullScreen_ = &o;
    return o;
}

void AdSystem::Fill(engine::SceneObject& object, std::uint64_t id, const MainAd& ad) {
    auto* view = object.GetComponent<AdView>();
    view->format = detail::FormatOf(ad.kind);
    view->card = ad.card;
    view->adId = id;
    engine::Vec2 size{static_cast<float>(ad.size.width), static_cast<float>(ad.size.height)};
    if (ad.size.fullWidth) size.x = kCoverAll;
    const engine::Vec2 anchor = AnchorOf(ad.position);
    // Controls are centred on their anchor point; pull each one inside the screen's edge.
    engine::Vec2 offset{0, 0};
    if (!ad.size.fullWidth) {
        if (anchor.x == 0.0f) offset.x = size.x * 0.5f + kMargin;
        if (anchor.x == 1.0f) offset.x = -size.x * 0.5f - kMargin;
    }
    if (anchor.y == 0.0f) offset.y = size.y * 0.5f + (ad.size.fullWidth ? 0.0f : kMargin);
    if (anchor.y == 1.0f) offset.y = -size.y * 0.5f;
    view->rect = {anchor, offset, size};
    if (auto* button = object.GetComponent<engine::Button>()) {
        button->rect = view->rect;
        button->label = ad.card.callToAction;
    }
}

void AdSystem::UpdateOverlay() {
    // A scene that loads adds its roots after the overlay; the overlay stays on top.
    if (engine::SceneObject* r = root_.Get()) {
        if (rt_.Roots().back() != r) r->SetAsLastSibling();
    }
    const std::uint64_t full = FullScreenAd();
    if (full != 0) {
        MainAd* ad = core_->Find(full);
        engine::SceneObject& o = FullScreenObject();
        if (engine::SceneObject* close = o.FindChild("Close")) {
            const bool closable = Closable(*ad);
            if (close->ActiveSelf() != closable) close->SetActive(closable);
        }
        // The countdown of a rewarded ad, rewritten once a second.
        int seconds = -1;
        if (ad->kind != Kind::Interstitial && !ad->rewardEarned) {
            const double left =
                ad->presentedAt + core_->GetSettings().rewardCountdown - rt_.RealTime();
            seconds = std::max(1, static_cast<int>(std::ceil(left)));
        }
        if (seconds != badgeSeconds_) {
            badgeSeconds_ = seconds;
            if (auto* backdrop = o.FindChild("Backdrop")) {
                auto* view = backdrop->GetComponent<AdView>();
                if (ad->kind == Kind::Interstitial) {
                    view->badge.clear();
                } else if (ad->rewardEarned) {
                    view->badge = "Reward earned";
                } else {
                    view->badge = "Reward in " + std::to_string(seconds) + " s";
                }
            }
        }
    }
    if (!core_->dirty_) return;
    core_->dirty_ = false;

    std::vector<std::pair<std::uint64_t, std::string>> shown;
    bool bannerAt[7] = {};
    for (auto& [id, ad] : core_->ads_) {
        const bool visible = IsVisible(ad);
        if (!visible) {
            ad.visibleSince = 0;
            continue;
        }
        if (ad.visibleSince == 0) ad.visibleSince = core_->visibleOrder_++;
        // The first word says which kind of ad it is, for the closing line.
        shown.push_back({id, std::string(ad.kind == Kind::Banner ? "banner " : "full-screen ") +
                                 FormatLabel(ad) + " \"" + ad.card.title + "\""});
        if (ad.kind == Kind::Banner) {
            const int index = static_cast<int>(ad.position);
            if (bannerAt[index]) continue;  // one banner per place; the first keeps it
            bannerAt[index] = true;
            engine::SceneObject& o = BannerObject(ad.position);
            Fill(o, id, ad);
            if (!o.ActiveSelf()) o.SetActive(true);
        } else {
            engine::SceneObject& o = FullScreenObject();
            auto* view = o.FindChild("Backdrop")->GetComponent<AdView>();
            view->format = detail::FormatOf(ad.kind);
            view->card = ad.card;
            view->adId = id;
            auto* action = o.FindChild("Action")->GetComponent<engine::Button>();
            action->label = ad.card.callToAction;
            action->color = ad.card.accent;
            badgeSeconds_ = -2;  // rewrite the badge next frame
            if (!o.ActiveSelf()) o.SetActive(true);
        }
    }
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject* o = banners_[i].Get();
        if (o != nullptr && !bannerAt[i] && o->ActiveSelf()) o->SetActive(false);
    }
    if (engine::SceneObject* o = fullScreen_.Get(); o != nullptr && full == 0 && o->ActiveSelf()) {
        o->SetActive(false);
    }

    for (const auto& [id, text] : shown) {
        if (std::none_of(shownLast_.begin(), shownLast_.end(),
                         [&](const auto& p) { return p.first == id; })) {
            engine::Log::Info("Ad shown: " + text.substr(text.find(' ') + 1));
        }
    }
    for (const auto& [id, text] : shownLast_) {
        if (std::none_of(shown.begin(), shown.end(),
                         [&](const auto& p) { return p.first == id; })) {
            // Banners are hidden; full-screen ads are closed.
            engine::Log::Info((text.starts_with("full-screen ") ? "Ad closed: " : "Ad hidden: ") +
                              text.substr(text.find(' ') + 1));
        }
    }
    shownLast_ = std::move(shown);
}

// ---- public entry points ----

bool ParseNetwork(std::string_view text, Network* out) {
    if (text == "house") {
        *out = Network::House;
    } else if (text == "test") {
        *out = Network::Test;
    } else if (text == "none") {
        *out = Network::None;
    } else {
        return false;
    }
    return true;
}

const char* ToString(Network network) {
    switch (network) {
        case Network::House:
            return "house";
        case Network::Test:
            return "test";
        case Network::None:
            return "none";
    }
    return "house";
}

const char* ToString(AdPosition position) {
    return PositionName(position);
}

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded interstitial";
    }
    return "banner";
}

void Install(engine::Runtime& rt, Settings settings) {
    if (rt.GetSystem<AdSystem>() != nullptr) return;
    rt.AddSystem(std::make_unique<AdSystem>(rt, std::move(settings)));
}

std::vector<VisibleAd> VisibleAds(engine::Runtime& rt) {
    if (auto* s = rt.GetSystem<AdSystem>()) return s->Visible();
    return {};
}

Request& Request::WithKeyword(std::string keyword) {
    if (keywords_.size() < 16) {
        if (keyword.size() > 64) keyword.resize(64);
        keywords_.push_back(std::move(keyword));
    }
    return *this;
}

void AdService::SetPauseAppOnBackground(bool pause) {
    CurrentCore()->pauseAppOnBackground = pause;
}

void AdService::SetTargeting(const Targeting& configuration) {
    CurrentCore()->targeting = configuration;
}

void AdService::Start(std::function<void(const StartStatus&)> onComplete) {
    auto core = CurrentCore();
    ++core->startCount;
    Command c;
    c.type = CommandType::Start;
    c.events.onStarted = std::move(onComplete);
    core->Submit(std::move(c));
}

void AdService::PostToMainThread(std::function<void()> action) {
    if (detail::tlsRaise != nullptr) {
        detail::tlsRaise->core->PostFromWorker(std::move(action));
        return;
    }
    CurrentCore()->PostFromMain(std::move(action));
}

int AdService::StartCount() {
    return CurrentCore()->startCount;
}

const Targeting& AdService::CurrentTargeting() {
    return CurrentCore()->targeting;
}

bool AdService::PauseAppOnBackground() {
    return CurrentCore()->pauseAppOnBackground;
}

namespace {

template <class Ad>
std::uint64_t Register(Ad* self, Kind kind, BannerSize size, AdPosition position,
                       std::weak_ptr<Core>* coreOut) {
    auto core = CurrentCore();
    *coreOut = core;
    const std::uint64_t id = core->NewAd(kind, size, position);
    core->Find(id)->events = [self] { return self->Events(); };
    return id;
}

void SubmitFor(const std::weak_ptr<Core>& weak, CommandType type, std::uint64_t id, Kind kind,
               EventSet events) {
    auto core = weak.lock();
    if (!core || core->Find(id) == nullptr) return;
    Command c;
    c.type = type;
    c.adId = id;
    c.kind = kind;
    c.events = std::move(events);
    core->Submit(std::move(c));
}

void ReleaseFor(const std::weak_ptr<Core>& weak, std::uint64_t id) {
    if (auto core = weak.lock()) core->Release(id);
}

}  // namespace

// ---- banner ----

Banner::Banner(std::string unitId, BannerSize size, AdPosition position)
    : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Banner, size, position, &core_);
}

Banner::~Banner() {
    ReleaseFor(core_, id_);
}

detail::EventSet Banner::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Banner::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Banner, Events());
}

void Banner::Show() {
    auto core = core_.lock();
    if (!core) return;
    if (MainAd* ad = core->Find(id_); ad != nullptr && !ad->shown) {
        ad->shown = true;
        core->dirty_ = true;
    }
}

void Banner::Hide() {
    auto core = core_.lock();
    if (!core) return;
    if (MainAd* ad = core->Find(id_); ad != nullptr && ad->shown) {
        ad->shown = false;
        core->dirty_ = true;
    }
}

void Banner::Release() {
    ReleaseFor(core_, id_);
}

// ---- interstitial ----

Interstitial::Interstitial(std::string unitId) : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Interstitial, BannerSize{}, AdPosition::Center, &core_);
}

Interstitial::~Interstitial() {
    ReleaseFor(core_, id_);
}

detail::EventSet Interstitial::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.failedToShow = onShowFailed.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Interstitial::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Interstitial, Events());
}

bool Interstitial::IsLoaded() const {
    auto core = core_.lock();
    if (!core) return false;
    const MainAd* ad = core->Find(id_);
    return ad != nullptr && ad->loaded;
}

void Interstitial::Show() {
    SubmitFor(core_, CommandType::Show, id_, Kind::Interstitial, Events());
}

void Interstitial::Release() {
    ReleaseFor(core_, id_);
}

// ---- rewarded ----

Rewarded::Rewarded(std::string unitId) : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Rewarded, BannerSize{}, AdPosition::Center, &core_);
}

Rewarded::~Rewarded() {
    ReleaseFor(core_, id_);
}

detail::EventSet Rewarded::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.failedToShow = onShowFailed.Snapshot();
    e.reward = onRewardEarned.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Rewarded::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Rewarded, Events());
}

bool Rewarded::IsLoaded() const {
    auto core = core_.lock();
    if (!core) return false;
    const MainAd* ad = core->Find(id_);
    return ad != nullptr && ad->loaded;
}

void Rewarded::Show() {
    SubmitFor(core_, CommandType::Show, id_, Kind::Rewarded, Events());
}

// ---- rewarded interstitial ----

void RewardedInterstitial::Load(std::string unitId, const Request&, LoadCallback callback) {
    auto core = CurrentCore();
    const std::uint64_t id =
        core->NewAd(Kind::RewardedInterstitial, BannerSize{}, AdPosition::Center);
    auto ad = std::make_shared<RewardedInterstitial>(core, id);
    // The mirror entry must not keep its own ad alive: it holds the ad weakly.
    core->Find(id)->events = [weak = std::weak_ptr<RewardedInterstitial>(ad)] {
        if (auto a = weak.lock()) return a->Events();
        return EventSet{};
    };
    EventSet e;
    e.loadCallback = std::move(callback);
    e.loadedAd = std::move(ad);
    SubmitFor(core, CommandType::Load, id, Kind::RewardedInterstitial, std::move(e));
}

RewardedInterstitial::RewardedInterstitial(std::weak_ptr<detail::Core> core, std::uint64_t id)
    : core_(std::move(core)), id_(id) {}

RewardedInterstitial::~RewardedInterstitial() {
    ReleaseFor(core_, id_);
}

detail::EventSet RewardedInterstitial::Events() const {
    EventSet e;
    e.opening = onPresented.Snapshot();
    e.failedToShow = onPresentFailed.Snapshot();
    e.closed = onDismissed.Snapshot();
    return e;
}

void RewardedInterstitial::Show(std::function<void(const Reward&)> onReward) {
    EventSet e = Events();
    e.onReward = std::move(onReward);
    SubmitFor(core_, CommandType::Show, id_, Kind::RewardedInterstitial, std::move(e));
}

}  // namespace adsdk
