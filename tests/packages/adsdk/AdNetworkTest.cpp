// The simulated network behind the SDK's ad classes: its worker thread, the hand-over of what
// it raises to the main thread, the order in which results fall due, and shutting down with
// work still in flight.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/ui/Controls.h"
#include "packages/adsdk/AdOverlay.h"
#include "packages/adsdk/AdSdk.h"
#include "tests/support/SceneFixture.h"

namespace {

using namespace std::chrono_literals;

// What the SDK's handlers and the actions they pass on saw: where they ran and when. Handlers
// write from the SDK's thread, the test reads on the main thread.
class Probe {
public:
    struct Note {
        std::string what;
        bool onMain;
        std::uint64_t frame;  // the main thread's frame; 0 on the SDK's thread
    };

    explicit Probe(engine::Runtime& rt) : rt_(rt) {}

    // A handler for the SDK's thread that passes `what` on to the main thread.
    std::function<void()> Passing(std::string what, std::chrono::milliseconds stall = 0ms) {
        return [this, what, stall] {
            Add(what + " raised", false);
            if (stall > 0ms) std::this_thread::sleep_for(stall);
            adsdk::AdService::PostToMainThread([this, what] { Add(what, true); });
        };
    }

    std::vector<Note> Notes() const {
        std::lock_guard lock(mutex_);
        return notes_;
    }
    // The main-thread notes, in the order they ran.
    std::vector<std::string> Delivered() const {
        std::vector<std::string> out;
        for (const Note& n : Notes()) {
            if (n.onMain) out.push_back(n.what);
        }
        return out;
    }
    // The frame `what` reached the main thread, or 0.
    std::uint64_t FrameOf(const std::string& what) const {
        for (const Note& n : Notes()) {
            if (n.onMain && n.what == what) return n.frame;
        }
        return 0;
    }

private:
    void Add(const std::string& what, bool delivered) {
        const bool onMain = std::this_thread::get_id() == main_;
        std::lock_guard lock(mutex_);
        // A delivered action must run on the main thread, a handler must not.
        notes_.push_back({what, delivered && onMain, onMain ? rt_.FrameCount() : 0});
        if (delivered != onMain) ++misplaced_;
    }

    engine::Runtime& rt_;
    const std::thread::id main_ = std::this_thread::get_id();
    mutable std::mutex mutex_;
    std::vector<Note> notes_;

public:
    int misplaced_ = 0;
};

class AdNetwork : public testing_support::SceneFixture {
protected:
    // A house network that always fills, with a fixed latency.
    void Install(float latency, float rewardCountdown = 5.0f) {
        adsdk::Settings s;
        s.network = adsdk::Network::House;
        s.fillRate = 1.0f;
        s.minLatency = latency;
        s.maxLatency = latency;
        s.rewardCountdown = rewardCountdown;
        adsdk::AdCard card;
        card.title = "Card";
        card.link = "https://example.com/card";
        s.catalogue = {card};
        adsdk::Install(Rt(), s);
    }
    // Frames of `dt` until `done` holds or `limit` frames have run.
    template <class F>
    void FramesUntil(F done, int limit, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < limit && !done(); ++i) Frames(1, dt);
    }
};

// A result is raised on the SDK's thread and reaches the main thread in the first frame whose
// clock has passed its due time, never earlier, even when the SDK's thread is late: the frame
// waits for it.
TEST_F(AdNetwork, AResultReachesTheMainThreadInTheFrameItFallsDueEvenWhenTheWorkerIsLate) {
    for (const auto stall : {0ms, 40ms}) {
        SCOPED_TRACE(stall.count());
        Restart();
        Install(0.25f);
        Probe probe(Rt());
        Frames(3);
        adsdk::Interstitial ad("unit");
        ad.onLoaded += probe.Passing("loaded", stall);
        const double due = Rt().RealTime() + 0.25;
        ad.Load(adsdk::Request());

        std::uint64_t loadedFrame = 0;
        while (Rt().RealTime() < due + 0.5) {
            const double before = Rt().RealTime();
            Frames(1);
            if (ad.IsLoaded() && loadedFrame == 0) {
                loadedFrame = Rt().FrameCount();
                // The first frame past the due time, not one before or after it.
                EXPECT_LT(before, due);
                EXPECT_GE(Rt().RealTime(), due);
            }
        }
        ASSERT_NE(loadedFrame, 0u);
        // The handler's action runs in the frame the ad counts as loaded.
        EXPECT_EQ(probe.FrameOf("loaded"), loadedFrame);
        EXPECT_EQ(probe.Delivered(), (std::vector<std::string>{"loaded"}));
        EXPECT_EQ(probe.misplaced_, 0);
    }
}

// What falls due first arrives first, whatever the order it was asked in, and in a frame long
// enough to hold several due times they still run in due order.
TEST_F(AdNetwork, ResultsArriveInTheOrderTheyFallDueNotTheOrderTheyWereAskedFor) {
    for (const float frame : {1.0f / 60.0f, 2.0f}) {
        SCOPED_TRACE(frame);
        Restart();
        Install(1.0f, 0.25f);
        Probe probe(Rt());
        adsdk::Rewarded rewarded("rewarded");
        rewarded.onOpened += probe.Passing("opened");
        rewarded.onRewardEarned += [f = probe.Passing("reward")](const adsdk::Reward&) { f(); };
        rewarded.Load(adsdk::Request());
        FramesUntil([&] { return rewarded.IsLoaded(); }, 200);
        ASSERT_TRUE(rewarded.IsLoaded());

        // Asked first, due in 1 s; the reward, asked later, is due in a quarter second.
        adsdk::Interstitial interstitial("interstitial");
        interstitial.onLoaded += probe.Passing("interstitial loaded");
        interstitial.Load(adsdk::Request());
        Frames(1, 1.0f / 60.0f);
        rewarded.Show();
        Frames(1, frame);
        FramesUntil([&] { return interstitial.IsLoaded(); }, 200, frame);
        EXPECT_EQ(probe.Delivered(),
                  (std::vector<std::string>{"opened", "reward", "interstitial loaded"}));
        if (frame > 1.0f) {
            // One frame held both due times.
            EXPECT_EQ(probe.FrameOf("reward"), probe.FrameOf("interstitial loaded"));
        } else {
            EXPECT_LT(probe.FrameOf("reward"), probe.FrameOf("interstitial loaded"));
        }
        EXPECT_EQ(probe.misplaced_, 0);
    }
}

// The SDK's thread ends with the runtime while loads are still on its timeline and while it is
// inside a handler: the runtime's end waits for it, nothing is raised or delivered after it,
// every handler and callback given to the SDK is let go, and ad objects that outlive the
// runtime are inert.
TEST_F(AdNetwork, ShuttingDownWithLoadsInFlightStopsTheWorkerAndLetsGoOfEveryHandler) {
    Install(5.0f);
    Probe probe(Rt());
    // Held by the ads' handlers, and by the rewarded interstitial's load callback, which only
    // the SDK holds.
    const auto token = std::make_shared<int>(0);
    const auto callbackToken = std::make_shared<int>(0);
    auto banner = std::make_unique<adsdk::Banner>("banner", adsdk::BannerSize::FullWidth(),
                                                  adsdk::AdPosition::Top);
    auto interstitial = std::make_unique<adsdk::Interstitial>("interstitial");
    auto rewarded = std::make_unique<adsdk::Rewarded>("rewarded");
    banner->onLoaded += [token, f = probe.Passing("banner")] { f(); };
    interstitial->onLoaded += [token, f = probe.Passing("interstitial")] { f(); };
    // Shown before it loads, it fails at once on the SDK's thread; the handler stalls there so
    // that the runtime ends while the thread is inside it.
    rewarded->onShowFailed +=
        [token, f = probe.Passing("show failed", 60ms)](const adsdk::AdFailure&) { f(); };
    banner->Load(adsdk::Request());
    interstitial->Load(adsdk::Request());
    rewarded->Load(adsdk::Request());
    adsdk::RewardedInterstitial::Load(
        "rewarded interstitial", adsdk::Request(),
        [callbackToken, &probe](std::shared_ptr<adsdk::RewardedInterstitial>,
                                const adsdk::AdFailure*) {
            probe.Passing("rewarded interstitial")();
        });
    Frames(10);
    rewarded->Show();
    std::this_thread::sleep_for(10ms);
    Restart();  // the old runtime, its SDK and the SDK's thread end here

    const std::vector<Probe::Note> atEnd = probe.Notes();
    for (const Probe::Note& n : atEnd) {
        // Nothing was due yet but the failure to show, and nothing was delivered.
        EXPECT_EQ(n.what, "show failed raised");
    }
    EXPECT_LE(atEnd.size(), 1u);
    EXPECT_EQ(callbackToken.use_count(), 1) << "the load callback was kept past the SDK's end";
    EXPECT_EQ(token.use_count(), 4) << "only the three ads themselves hold their handlers";

    // The ads outlive their SDK: using them does nothing, and the new runtime's SDK knows none
    // of them.
    banner->Show();
    banner->Load(adsdk::Request());
    interstitial->Show();
    EXPECT_FALSE(interstitial->IsLoaded());
    rewarded->Show();
    banner.reset();
    interstitial.reset();
    rewarded.reset();
    EXPECT_EQ(token.use_count(), 1);
    Frames(10);
    EXPECT_EQ(probe.Notes().size(), atEnd.size());
    EXPECT_EQ(probe.misplaced_, 0);
    EXPECT_EQ(Errors(), 0);
}

// The threads things were destroyed on; written from any thread.
struct Ends {
    std::mutex mutex;
    std::vector<std::thread::id> threads;
    std::vector<std::thread::id> Threads() {
        std::lock_guard lock(mutex);
        return threads;
    }
};

// Notes the thread it is destroyed on.
class ThreadNote {
public:
    explicit ThreadNote(std::shared_ptr<Ends> ends) : ends_(std::move(ends)) {}
    ~ThreadNote() {
        std::lock_guard lock(ends_->mutex);
        ends_->threads.push_back(std::this_thread::get_id());
    }
    ThreadNote(const ThreadNote&) = delete;
    ThreadNote& operator=(const ThreadNote&) = delete;

private:
    std::shared_ptr<Ends> ends_;
};

// What the game hands the SDK (handlers, a load callback, and the rewarded interstitial that
// only the SDK holds when its load fails or nobody keeps it) is let go on the main thread,
// never on the SDK's own: there its last owner would lock the SDK's core, and were that the
// core's last owner too, the core would wait for its own thread. The callback and the ad it
// would have been handed end together, so the callback's thread is the ad's.
TEST_F(AdNetwork, WhatTheGameHandsTheSdkIsLetGoOnTheMainThread) {
    struct Case {
        const char* name;
        adsdk::Network network;
    };
    const Case cases[] = {{"a failed load", adsdk::Network::None},
                          {"a load nobody keeps", adsdk::Network::Test}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        adsdk::Settings s;
        s.network = c.network;
        adsdk::Install(Rt(), s);
        const auto ends = std::make_shared<Ends>();
        std::mutex mutex;  // the callback runs on the SDK's thread
        int calls = 0;
        adsdk::RewardedInterstitial::Load(
            "rewarded interstitial", adsdk::Request(),
            [note = std::make_shared<ThreadNote>(ends), &mutex, &calls](
                std::shared_ptr<adsdk::RewardedInterstitial>, const adsdk::AdFailure*) {
                std::lock_guard lock(mutex);
                ++calls;
            });
        {
            adsdk::Rewarded rewarded("rewarded");
            rewarded.onLoadFailed +=
                [note = std::make_shared<ThreadNote>(ends)](const adsdk::AdFailure&) {};
            rewarded.onLoaded += [note = std::make_shared<ThreadNote>(ends)] {};
            rewarded.Load(adsdk::Request());
            Frames(3);
        }  // the object goes with its load done: what the SDK kept of its handlers goes too
        Frames(3);
        {
            std::lock_guard lock(mutex);
            EXPECT_EQ(calls, 1);
        }
        const std::vector<std::thread::id> threads = ends->Threads();
        ASSERT_EQ(threads.size(), 3u) << "something handed to the SDK was kept";
        for (const std::thread::id id : threads) EXPECT_EQ(id, std::this_thread::get_id());
    }
}

// A rewarded ad pays once: watched to its reward and closed, it is spent, and showing it again
// fails to show; it neither opens nor pays a second time.
TEST_F(AdNetwork, AWatchedAndClosedRewardedAdIsNotShownOrPaidAgain) {
    struct Ad {
        std::function<void()> show;
        std::function<bool()> loaded;
    };
    struct Case {
        const char* name;
        // Loads one with handlers that pass its opened, failed-to-show and reward events on.
        std::function<Ad(Probe&, std::vector<std::shared_ptr<void>>&)> make;
    };
    const Case cases[] = {
        {"rewarded",
         [](Probe& probe, std::vector<std::shared_ptr<void>>& keep) {
             auto ad = std::make_shared<adsdk::Rewarded>("rewarded");
             keep.push_back(ad);
             ad->onOpened += probe.Passing("opened");
             ad->onShowFailed +=
                 [f = probe.Passing("failed to show")](const adsdk::AdFailure&) { f(); };
             ad->onRewardEarned += [f = probe.Passing("reward")](const adsdk::Reward&) { f(); };
             ad->Load(adsdk::Request());
             adsdk::Rewarded* raw = ad.get();
             return Ad{[raw] { raw->Show(); }, [raw] { return raw->IsLoaded(); }};
         }},
        {"rewarded interstitial",
         [](Probe& probe, std::vector<std::shared_ptr<void>>& keep) {
             // The load callback hands the ad over on the SDK's thread; it is wired and kept on
             // the main thread.
             auto slot = std::make_shared<std::shared_ptr<adsdk::RewardedInterstitial>>();
             keep.push_back(slot);
             adsdk::RewardedInterstitial::Load(
                 "rewarded interstitial", adsdk::Request(),
                 [slot, &probe](std::shared_ptr<adsdk::RewardedInterstitial> ad,
                                const adsdk::AdFailure*) {
                     adsdk::AdService::PostToMainThread([slot, ad, &probe] {
                         ad->onPresented += probe.Passing("opened");
                         ad->onPresentFailed += [f = probe.Passing("failed to show")](
                                                    const adsdk::AdFailure&) { f(); };
                         *slot = ad;
                     });
                 });
             return Ad{
                 [slot, &probe] {
                     (*slot)->Show([f = probe.Passing("reward")](const adsdk::Reward&) { f(); });
                 },
                 [slot] { return *slot != nullptr; }};
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        adsdk::Settings s;
        s.network = adsdk::Network::Test;
        s.rewardCountdown = 1.0f;
        adsdk::Install(Rt(), s);
        Probe probe(Rt());
        std::vector<std::shared_ptr<void>> keep;
        const Ad ad = c.make(probe, keep);
        Frames(2);
        ASSERT_TRUE(ad.loaded());
        auto visible = [&] {
            for (const adsdk::VisibleAd& v : adsdk::VisibleAds(Rt())) {
                if (v.format != adsdk::AdFormat::Banner) return true;
            }
            return false;
        };
        auto count = [&](const std::string& what) {
            const std::vector<std::string> d = probe.Delivered();
            return static_cast<int>(std::count(d.begin(), d.end(), what));
        };

        ad.show();
        Frames(70);  // past the countdown
        EXPECT_EQ(count("reward"), 1);
        ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), adsdk::kFullScreenClosePath),
                  engine::UiResult::Done);
        Frames(2);
        ASSERT_FALSE(visible());

        ad.show();
        Frames(2);
        EXPECT_FALSE(visible()) << "shown again";
        Frames(70);
        EXPECT_EQ(count("opened"), 1);
        EXPECT_EQ(count("reward"), 1) << "paid again";
        EXPECT_EQ(count("failed to show"), 1);
        EXPECT_EQ(probe.misplaced_, 0);
    }
}

}  // namespace
