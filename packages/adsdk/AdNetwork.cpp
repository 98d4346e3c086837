/*
 * Simulates an ad SDK that raises its events on a thread of its own. The main thread queues
 * time-stamped commands with Submit; the worker applies them in order, keeps future events on a
 * sorted timeline and calls the handlers. Whatever changes main-thread state goes back through the
 * outbox, which Drain sorts and runs. Each side keeps its own record of an ad (ads_ and
 * workerAds_), and mutex_ guards the queues and progress counters between them. Handlers are
 * called without that lock, so they may submit commands themselves.
 */
#include "packages/adsdk/AdNetwork.h"

#include <algorithm>
#include <exception>
#include <tuple>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace adsdk {
namespace detail {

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

// Gives queued actions one fixed order however the threads interleave. At the same due time
// main-thread items (origin 0) precede SDK items (origin 1); sub then orders what a single event
// posted.
bool Before(const Item& a, const Item& b) {
    return std::tie(a.due, a.origin, a.seq, a.sub) < std::tie(b.due, b.origin, b.seq, b.sub);
}

namespace {

// Context of an event raised on the SDK's thread, read by PostToMainThread.
struct RaiseContext {
    Core* core;
    double due;
    std::uint64_t seq;
    // Counts the posts of this one event, so they keep their order after the sort in Drain.
    std::uint32_t sub;
    // 0 for an event that belongs to no ad; Drain then runs its actions without looking for one.
    std::uint64_t adId;
};
// Points at a local of RaiseEvent, so it is non-null only while that event's handlers run and must
// not be kept.
thread_local RaiseContext* tlsRaise = nullptr;
// Set on the SDK's own thread.
thread_local bool tlsOnWorker = false;

}  // namespace

// Null unless the calling thread is inside an event handler.
Core* RaisingCore() {
    return tlsRaise != nullptr ? tlsRaise->core : nullptr;
}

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

Core::Core(engine::Runtime& rt, Settings settings) : rt_(rt), settings_(std::move(settings)) {
    if (settings_.catalogue.size() > Settings::kMaxCards) {
        settings_.catalogue.resize(Settings::kMaxCards);
    }
    // Unusable numbers fall back to the defaults rather than stall or never fill.
    const Settings defaults;
    // NaN fails both comparisons and so takes the fallback too.
    auto sane = [](float v, float lo, float hi, float fallback) {
        return (v >= lo && v <= hi) ? v : fallback;
    };
    settings_.fillRate = sane(settings_.fillRate, 0.0f, 1.0f, defaults.fillRate);
    settings_.minLatency = sane(settings_.minLatency, 0.0f, 30.0f, defaults.minLatency);
    // Needs minLatency already checked. A maximum below the minimum becomes the minimum, so 2 and
    // 1 give a fixed latency of 2 and Latency never works with a negative span.
    settings_.maxLatency =
        sane(settings_.maxLatency, settings_.minLatency, 30.0f, settings_.minLatency);
    settings_.interstitialCloseDelay =
        sane(settings_.interstitialCloseDelay, 0.0f, 30.0f, defaults.interstitialCloseDelay);
    settings_.rewardCountdown =
        sane(settings_.rewardCountdown, 0.0f, 60.0f, defaults.rewardCountdown);
    random_.seed(settings_.seed);
}

// stop_ is set under the lock so that the worker cannot miss it between testing its condition and
// going to sleep. The lock is released before the join because the worker needs it to wake.
// Commands it has not yet taken are dropped.
Core::~Core() {
    {
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
}

// ---- main thread ----

std::uint64_t Core::NewAd(Kind kind, BannerSize size, AdPosition position) {
    // Drain and showing_ use 0 for no ad, so the ids must never include it.
    const std::uint64_t id = nextAdId_++;
    MainAd& ad = ads_[id];
    ad.kind = kind;
    ad.size = size;
    ad.position = position;
    return id;
}

MainAd* Core::Find(std::uint64_t id) {
    auto it = ads_.find(id);
    return it == ads_.end() ? nullptr : &it->second;
}

// The time is that of the call, not of processing, so latencies and countdowns do not depend on
// how soon the worker wakes. Outside stepped builds the first command starts the thread.
// submitted_ runs ahead of processed_ until the worker has finished the command, which is what
// Drain waits for.
void Core::Submit(Command command) {
    command.time = rt_.RealTime();
    std::lock_guard lock(mutex_);
#ifndef CARFACTORY_ADS_STEPPED
    if (!worker_.joinable()) worker_ = std::thread([this] { WorkerLoop(); });
#endif
    inbox_.push_back(std::move(command));
    ++submitted_;
    wake_.notify_all();
}

// Ends an ad in one of three ways: on the SDK thread the id is only queued, a full-screen ad on
// display is marked and kept until it closes, and otherwise the ad goes at once and the worker is
// told. An unknown id is ignored, so releasing twice is harmless.
void Core::Release(std::uint64_t id, EventSet last) {
    if (tlsOnWorker) {
        // Nothing that thread holds ends there (the main thread lets go of it, see
        // handedBack_); should an ad's object still end on it, the main thread forgets the
        // ad at its next drain.
        std::lock_guard lock(mutex_);
        releases_.push_back(id);
        return;
    }
    auto it = ads_.find(id);
    if (it == ads_.end()) return;
    if (MainAd& ad = it->second; ad.kind != Kind::Banner && ad.presenting) {
        // The player is looking at it: it plays on, earns its reward and closes when they
        // close it, raising its events to the handlers it had; then it is forgotten.
        if (!ad.released) {
            ad.released = true;
            // From here on the ad answers with this fixed copy of its handlers, because the object
            // that supplied them is going away.
            ad.events = [last = std::move(last)] { return last; };
        }
        return;
    }
    // Erasing first means that actions already queued for this ad find nothing and are skipped by
    // Drain.
    ads_.erase(it);
    dirty_ = true;
    Command c;
    c.type = CommandType::Release;
    c.adId = id;
    Submit(std::move(c));
}

// Runs in a later Drain, even when posted from an action of the current one, whose batch has
// already been taken. The ad id of 0 keeps it from being skipped when an ad is released.
void Core::PostFromMain(std::function<void()> action) {
    std::lock_guard lock(mutex_);
    outbox_.push_back(Item{rt_.RealTime(), 0, mainSeq_++, 0, 0, std::move(action)});
}

// Call on the main thread once per frame. It lets the worker catch up to now, takes over what is
// due and runs it in order. The main thread blocks while handlers run on the worker, so a handler
// that waits for the main thread would deadlock.
void Core::Drain(double now) {
#ifdef CARFACTORY_ADS_STEPPED
    {
        // What the thread would have done before the wait below lets go.
        std::vector<Command> commands;
        bool due = false;
        {
            std::lock_guard lock(mutex_);
            due = submitted_ != processed_ || nextDue_ <= now;
            if (due && advanceTo_ < now) advanceTo_ = now;
        }
        while (due) {
            // The worker's code runs on the main thread here; the flag makes Release queue its id
            // just as it would on the real thread.
            tlsOnWorker = true;
            WorkerPass(commands, false);
            tlsOnWorker = false;
            std::lock_guard lock(mutex_);
            due = submitted_ != processed_ || advancedTo_ < now;
        }
    }
#endif
    {
        std::unique_lock lock(mutex_);
        // With no command open and nothing due, the frame passes without waiting for the worker.
        if (submitted_ != processed_ || nextDue_ <= now) {
            if (advanceTo_ < now) advanceTo_ = now;
            wake_.notify_all();
            done_.wait(lock,
                       [&] { return submitted_ == processed_ && advancedTo_ >= now && !busy_; });
        }
        ready_.clear();
        released_.swap(releases_);
        letGo_.swap(handedBack_);
        // Fills the gap with the last item and looks at the same index again. This loses the
        // order, which the sort below restores.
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
    // Done after the lock is gone, because Release calls Submit, which takes the same mutex.
    for (std::uint64_t id : released_) Release(id);
    released_.clear();
    letGo_.clear();  // a rewarded interstitial that nobody took is released here
    std::sort(ready_.begin(), ready_.end(), Before);
    for (Item& item : ready_) {
        if (item.adId != 0 && Find(item.adId) == nullptr) continue;  // released meanwhile
        // Caught per action, so one that throws does not stop the rest of the batch.
        try {
            item.action();
        } catch (const std::exception& e) {
            engine::Log::Error(std::string("ad event action failed: ") + e.what());
        }
    }
    ready_.clear();
    // After the events of this drain, which still reach their handlers.
    for (std::uint64_t id : closedReleased_) Release(id);
    closedReleased_.clear();
}

// ---- SDK thread ----

void Core::PostFromWorker(std::function<void()> action) {
    // Needs a running event: tlsRaise is dereferenced unchecked. The item takes the event's due
    // time and ad, not the moment of posting.
    RaiseContext& ctx = *tlsRaise;
    std::lock_guard lock(mutex_);
    outbox_.push_back(Item{ctx.due, 1, ctx.seq, ctx.sub++, ctx.adId, std::move(action)});
}

// Dropping 8 bits of a 32-bit draw leaves 24, so the largest result is 16777215/16777216 and 1 is
// never reached.
double Core::Uniform() {
    return static_cast<double>(random_() >> 8) * (1.0 / 16777216.0);
}

double Core::Latency() {
    if (settings_.network != Network::House) return 0.0;
    return settings_.minLatency + (settings_.maxLatency - settings_.minLatency) * Uniform();
}

// Keeps the timeline sorted by due time, with equal times in the order they were scheduled, so its
// front is always the next event.
void Core::Schedule(Timed t) {
    t.order = timedOrder_++;
    auto at =
        std::upper_bound(timeline_.begin(), timeline_.end(), t, [](const Timed& a, const Timed& b) {
            return std::tie(a.due, a.order) < std::tie(b.due, b.order);
        });
    timeline_.insert(at, std::move(t));
}

void Core::WorkerLoop() {
    tlsOnWorker = true;
    std::vector<Command> commands;
    while (WorkerPass(commands, true)) {
    }
}

bool Core::WorkerPass(std::vector<Command>& commands, bool wait) {
    {
        double target = 0.0;
        {
            std::unique_lock lock(mutex_);
            if (wait) {
                wake_.wait(lock,
                           [&] { return stop_ || !inbox_.empty() || advanceTo_ > advancedTo_; });
            }
            // Checked before the inbox is taken, so a stop wins over waiting commands.
            if (stop_) return false;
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
        // Handlers may own objects that must end on the main thread, so they are handed back
        // instead of being destroyed here.
        for (Command& c : commands) spent_.push_back(std::move(c.events));
        commands.clear();
        {
            std::lock_guard lock(mutex_);
            for (EventSet& e : spent_) handedBack_.push_back(std::move(e));
            spent_.clear();
            // Progress is published in one locked step after all handlers have returned, so Drain
            // never sees a half-finished pass.
            processed_ += count;
            if (advancedTo_ < target) advancedTo_ = target;
            // The huge value stands for an empty timeline and keeps Drain from waiting.
            nextDue_ = timeline_.empty() ? 1e300 : timeline_.front().due;
            busy_ = false;
        }
        done_.notify_all();
    }
    return true;
}

// Calls `raise` on this thread as the event of `adId` due at `due`; what its handlers queue
// for the main thread follows `internal`, the SDK's own bookkeeping of the event.
template <class F>
void Core::RaiseEvent(double due, std::uint64_t adId, std::function<void()> internal, F&& raise) {
    RaiseContext ctx{this, due, raiseSeq_++, 0, adId};
    tlsRaise = &ctx;
    // Posted first and so given sub 0: the main thread updates its record of the ad before it runs
    // anything the handlers queued.
    if (internal) PostFromWorker(std::move(internal));
    try {
        raise();
    } catch (const std::exception& e) {
        // Logged from the main thread, in order with the event's other actions.
        PostFromWorker([what = std::string(e.what())] {
            engine::Log::Error("ad event handler failed: " + what);
        });
    }
    tlsRaise = nullptr;
}

template <class List, class... A>
void Core::CallAll(const List& list, const A&... args) {
    // A null list means that nobody subscribed; empty entries inside a list are skipped as well.
    if (!list) return;
    for (const auto& h : *list) {
        if (h) h(args...);
    }
}

// Stops short of time itself: an event due at 5.0 stays for a command at 5.0, while RaiseDue(5.0)
// would raise it.
void Core::RaiseBefore(double time) {
    while (!timeline_.empty() && timeline_.front().due < time) {
        Timed t = std::move(timeline_.front());
        timeline_.erase(timeline_.begin());
        Fire(t);
        spent_.push_back(std::move(t.events));
    }
}

void Core::RaiseDue(double upTo) {
    while (!timeline_.empty() && timeline_.front().due <= upTo) {
        Timed t = std::move(timeline_.front());
        timeline_.erase(timeline_.begin());
        Fire(t);
        spent_.push_back(std::move(t.events));
    }
}

template <class Pred>
void Core::DropTimed(Pred drop) {
    // The predicate runs twice over each entry, the second time after some have lost their events,
    // so it must not look at those.
    for (Timed& t : timeline_) {
        if (drop(t)) spent_.push_back(std::move(t.events));
    }
    std::erase_if(timeline_, drop);
}

void Core::Fire(Timed& t) {
    switch (t.what) {
        case TimedWhat::Started:
            RaiseEvent(t.due, 0, nullptr, [&] {
                if (t.events.onStarted) t.events.onStarted(StartStatus{});
            });
            break;
        case TimedWhat::LoadDone: {
            auto it = workerAds_.find(t.adId);
            // The ad was released while the load was under way.
            if (it == workerAds_.end()) return;
            WorkerAd& ad = it->second;
            // An unfilled load also clears the result of an earlier one.
            ad.loaded = t.filled;
            ad.card = t.card;
            const std::uint64_t id = t.adId;
            const AdFailure error{AdFailure::NoFill, "No fill."};
            std::function<void()> internal;
            if (t.filled) {
                // Captures copies, since this runs later on the main thread, when t is gone and
                // the ad may be too.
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
                // This kind reports both outcomes through one callback: a fill passes no error and
                // a failure passes no ad.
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
            // A reward counts only while its ad is still on display.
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

void Core::Apply(Command& c) {
    switch (c.type) {
        case CommandType::Start: {
            Timed t{c.time + Latency(), 0, 0, TimedWhat::Started, true, {}, c.events};
            Schedule(std::move(t));
            break;
        }
        case CommandType::Load: {
            // The worker's record is created by the first load, so Show treats a missing record
            // like an ad that has not loaded.
            WorkerAd& ad = workerAds_[c.adId];
            ad.kind = c.kind;
            // A new load replaces one still on its way.
            DropTimed(
                [&](const Timed& t) { return t.adId == c.adId && t.what == TimedWhat::LoadDone; });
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
                    // Both numbers are drawn even if the load will not fill, so every House load
                    // uses up three draws and the sequence for a seed does not depend on the
                    // outcome.
                    const double fill = Uniform();
                    const double pick = Uniform();
                    // Draws lie in 0 to just below 1, so a rate of 0 never fills and a rate of 1
                    // fills whenever there is a card.
                    if (!settings_.catalogue.empty() && fill < settings_.fillRate) {
                        filled = true;
                        const auto n = settings_.catalogue.size();
                        // With 4 cards a pick of 0.6 gives 2.4 and so index 2; the minimum guards
                        // the upper end.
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
            // Not being loaded takes precedence: only a loaded ad is refused because another one
            // is showing.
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
                // Counted from the show command: shown at 12.0 with a countdown of 5, the reward
                // falls due at 17.0.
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
            // Closing early forfeits the reward. One due before the close has already been raised
            // by RaiseBefore.
            DropTimed([&](const Timed& t) { return t.adId == id; });
            RaiseEvent(
                c.time, id,
                [this, id] {
                    if (MainAd* m = Find(id)) {
                        m->presenting = false;
                        dirty_ = true;
                        // Only noted here, so the closed handlers' actions still find the ad;
                        // Drain releases it after the batch.
                        if (m->released) closedReleased_.push_back(id);
                    }
                },
                [&] { CallAll(c.events.closed); });
            break;
        }
        case CommandType::Click:
            // Opening and closing belong to one event at one time, and the ad's state stays as it
            // was.
            RaiseEvent(c.time, c.adId, nullptr, [&] {
                CallAll(c.events.opening);
                CallAll(c.events.closed);
            });
            break;
        case CommandType::Release:
            // An ad can be released after its show was submitted but before the main thread has
            // marked it as presenting. Without this, showing_ would stay taken and every later
            // show would fail.
            if (showing_ == c.adId) showing_ = 0;
            workerAds_.erase(c.adId);
            DropTimed([&](const Timed& t) { return t.adId == c.adId; });
            break;
    }
}

}  // namespace detail
}  // namespace adsdk
