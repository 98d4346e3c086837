/*
 * Drives the ads manager against a simulated ad SDK and checks what is on screen, what is logged
 * and which events are raised. Start installs the SDK settings and loads a scene with the manager
 * and a Journal that notes events by frame; the manager and journal pointers are usable only after
 * it. Requests and events take effect as frames run, so the tests alternate manager calls with
 * Frames. The parameterised tests run with a network that fills requests and with one that does
 * not, choosing expectations through Fills. The last fixture compares whole event sequences from a
 * seeded network.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"
#include "game/ads/AdsManagerAR.h"
#include "packages/adsdk/AdOverlay.h"
#include "tests/support/SceneFixture.h"

namespace {

using adsdk::AdFormat;
using adsdk::Network;
using game::AdsManagerAR;

// Listens to the manager's six lists; notes each raise with its frame, and whether it ran on
// the main thread.
class Journal : public engine::Component {
public:
    // Each entry has the form "12 loaded": frame number, space, event. Count relies on the space,
    // and the Handover test parses the number.
    std::vector<std::string> lines;
    // Taken at construction, so the journal has to be created on the thread that runs the main
    // loop.
    std::thread::id mainThread = std::this_thread::get_id();
    // Neither this counter nor lines is locked: the handlers are expected to run on the main
    // thread, and the tests check that this stays 0.
    int offMainThread = 0;

    void Loaded() { Note("loaded"); }
    void FailedToLoad() { Note("failed to load"); }
    void Opening() { Note("opening"); }
    void FailedToShow() { Note("failed to show"); }
    void Reward() { Note("reward"); }
    void Closed() { Note("closed"); }

    // Call it before the first frame runs. The automatic loads report within a few frames, and an
    // event raised before its listener is added would be absent from the journal.
    void Listen(AdsManagerAR& m) {
        m.OnAdLoadedEvent.Add(engine::Listener<>(this, &Journal::Loaded));
        m.OnAdFailedToLoadEvent.Add(engine::Listener<>(this, &Journal::FailedToLoad));
        m.OnAdOpeningEvent.Add(engine::Listener<>(this, &Journal::Opening));
        m.OnAdFailedToShowEvent.Add(engine::Listener<>(this, &Journal::FailedToShow));
        m.OnUserEarnedRewardEvent.Add(engine::Listener<>(this, &Journal::Reward));
        m.OnAdClosedEvent.Add(engine::Listener<>(this, &Journal::Closed));
    }
    // Matches the end of an entry, with the separating space in front. Pass the full event text: a
    // shorter tail such as "load" would also match "12 failed to load".
    int Count(const std::string& what) const {
        int n = 0;
        for (const std::string& l : lines) n += l.ends_with(" " + what) ? 1 : 0;
        return n;
    }

private:
    void Note(const char* what) {
        if (std::this_thread::get_id() != mainThread) ++offMainThread;
        lines.push_back(std::to_string(GetRuntime().FrameCount()) + " " + what);
    }
};

class AdsManagerTest : public testing_support::SceneFixture,
                       public ::testing::WithParamInterface<Network> {
protected:
    // The SDK is installed before the scene loads, so the manager finds it when it is created. At
    // 60 frames a second the 3 second close delay is 180 frames and the 5 second countdown is 300;
    // the frame counts waited in the tests depend on these two settings.
    void Start(Network network) {
        adsdk::Settings s;
        s.network = network;
        s.interstitialCloseDelay = 3.0f;
        s.rewardCountdown = 5.0f;
        adsdk::Install(Rt(), s);
        Rt().RegisterScene("First", [this](engine::Runtime& rt) {
            auto& m = rt.CreateObject("AdsManager").AddComponent<AdsManagerAR>();
            engine::SceneObject& j = rt.CreateObject("Journal");
            // Keeps the journal, and the pointer to it, alive when a test loads another scene. The
            // manager gets no such call here, because surviving the change is its own job and is
            // tested below.
            j.DontDestroyOnLoad();
            journal = &j.AddComponent<Journal>();
            journal->Listen(m);
        });
        // Holds a second manager and no journal, so whatever is still noted after the change comes
        // through the listeners added to the first manager.
        Rt().RegisterScene("Next", [](engine::Runtime& rt) {
            rt.CreateObject("AdsManager").AddComponent<AdsManagerAR>();
        });
        Rt().LoadSceneNow("First");
        manager = AdsManagerAR::Instance();
    }
    // Reads the test parameter, so it may be called from TEST_P bodies but not from the TEST_F
    // ones of the derived fixture, which have no parameter and pass their network to Start
    // directly.
    bool Fills() const { return GetParam() == Network::Test; }
    std::vector<adsdk::VisibleAd> Visible() { return adsdk::VisibleAds(Rt()); }
    int VisibleOf(AdFormat f) {
        int n = 0;
        for (const auto& v : Visible()) n += v.format == f ? 1 : 0;
        return n;
    }
    // Returns 0 when no banner is showing at that position, so the tests treat 0 as "no ad" and
    // not as an id.
    std::uint64_t VisibleBannerAt(adsdk::AdPosition p) {
        for (const auto& v : Visible()) {
            if (v.format == AdFormat::Banner && v.position == p) return v.adId;
        }
        return 0;
    }

    AdsManagerAR* manager = nullptr;
    Journal* journal = nullptr;
};

TEST_P(AdsManagerTest, InitialisesOnceAndMakesTheThreeAutomaticRequests) {
    Start(GetParam());
    EXPECT_EQ(Infos("Initialization complete"), 0);  // only once the SDK reports back
    Frames(3);
    EXPECT_EQ(Infos("Initialization complete"), 1);
    EXPECT_EQ(adsdk::AdService::StartCount(), 1);
    EXPECT_TRUE(adsdk::AdService::PauseAppOnBackground());
    const auto& config = adsdk::AdService::CurrentTargeting();
    EXPECT_EQ(config.testDevices, (std::vector<std::string>{"SIMULATOR", ""}));
    EXPECT_EQ(config.childDirected, adsdk::ChildDirected::Unspecified);

    std::vector<std::string> order;
    // Keeps just the lines with these two beginnings, so an unrelated log line cannot upset the
    // order check.
    for (const engine::LogLine& l : engine::Log::Captured()) {
        if (l.text.starts_with("Initialization") || l.text.starts_with("Requesting")) {
            order.push_back(l.text);
        }
    }
    // The order matters as well as the contents: no request may go out before the SDK has finished
    // initialising.
    EXPECT_EQ(order, (std::vector<std::string>{"Initialization complete", "Requesting Banner Ad.",
                                               "Requesting Mect Banner Ad.",
                                               "Requesting Interstitial Ad."}));
    // Two banners and the interstitial report to the same list, hence three raises, whether the
    // outcome is success or failure.
    EXPECT_EQ(journal->Count("loaded"), Fills() ? 3 : 0);
    EXPECT_EQ(journal->Count("failed to load"), Fills() ? 0 : 3);
    EXPECT_EQ(journal->offMainThread, 0);
    // A failed load is not retried and leaves its object in its field.
    Frames(120);
    // Two seconds later the count is still the three automatic requests, on the filling network as
    // well as on the other.
    EXPECT_EQ(Infos("Requesting"), 3);
    EXPECT_NE(manager->bannerView, nullptr);
    EXPECT_NE(manager->interstitialAd, nullptr);
    EXPECT_EQ(Errors(), 0);
}

TEST_P(AdsManagerTest, ASecondManagerDestroysItselfAndTheFirstSurvivesWithItsBanners) {
    Start(GetParam());
    Frames(3);
    // This is 0 when the network fills nothing, and the comparison after the scene change would
    // then hold trivially. The last check of the test ties a nonzero id to Fills.
    const std::uint64_t banner = VisibleBannerAt(adsdk::AdPosition::Top);
    Rt().LoadScene("Next");
    Frames(3);
    EXPECT_EQ(AdsManagerAR::Instance(), manager);
    EXPECT_EQ(Rt().FindComponents<AdsManagerAR>().size(), 1u);
    EXPECT_EQ(adsdk::AdService::StartCount(), 1);
    EXPECT_EQ(Infos("Initialization complete"), 1);
    // The second manager must go before it makes requests of its own; a second line here would
    // mean it had started loading.
    EXPECT_EQ(Infos("Requesting Banner Ad."), 1);
    EXPECT_EQ(VisibleBannerAt(adsdk::AdPosition::Top), banner);
    EXPECT_EQ(banner != 0, Fills());
}

// No frame has run yet, so initialisation is not complete and no ad has been requested. Each call
// has to cope with its field still being empty.
TEST_P(AdsManagerTest, ShowOperationsBeforeAnythingExistsOnlyLog) {
    Start(GetParam());
    manager->hideAllBanner();
    manager->ShowSimpleBanner();
    manager->ShowRectBanner();
    manager->DestroyBannerAd();
    manager->DestroyBannerAd_Med();
    manager->DestroyInterstitialAd();
    manager->ShowRewardedInterstitialAd();
    manager->RequestAndLoadAppOpenAd();
    manager->ShowAppOpenAd();
    manager->ShowInterstitialAd();  // before initialisation has completed
    manager->ShowRewardedAd();      // never requested
    EXPECT_EQ(Infos("Interstitial ad is not ready yet"), 1);
    EXPECT_EQ(Infos("Rewarded ad is not ready yet."), 1);
    // Eleven calls leave two lines, so the other nine are silent. This has to be checked before a
    // frame runs, because completing initialisation adds lines of its own.
    EXPECT_EQ(engine::Log::Captured().size(), 2u);
    Frames(1);
    // An ad that was not there to show is reported in the log and not through the failed-to-show
    // list.
    EXPECT_EQ(journal->Count("failed to show"), 0);
}

TEST_P(AdsManagerTest, HiddenBannersComeBackWithoutANewRequest) {
    Start(GetParam());
    Frames(3);
    // Pairs the call that takes a banner off the screen with the one that brings it back, and the
    // position to look at.
    struct Case {
        void (AdsManagerAR::*hide)();
        void (AdsManagerAR::*show)();
        adsdk::AdPosition position;
    };
    const Case cases[] = {
        {&AdsManagerAR::DestroyBannerAd, &AdsManagerAR::ShowSimpleBanner, adsdk::AdPosition::Top},
        {&AdsManagerAR::DestroyBannerAd_Med, &AdsManagerAR::ShowRectBanner,
         adsdk::AdPosition::BottomRight},
    };
    AdsManagerAR& m = *manager;
    for (const Case& c : cases) {
        const std::uint64_t before = VisibleBannerAt(c.position);
        EXPECT_EQ(before != 0, Fills());
        (m.*c.hide)();
        EXPECT_EQ(VisibleBannerAt(c.position), 0u);
        (m.*c.show)();
        // The same id shows that the hide call, though named Destroy, kept the banner object.
        // Without fill both sides are 0.
        EXPECT_EQ(VisibleBannerAt(c.position), before);
    }
    manager->hideAllBanner();
    EXPECT_EQ(VisibleOf(AdFormat::Banner), 0);
    manager->ShowSimpleBanner();
    // Both banners were hidden but one was asked back, so the medium rectangle stays hidden and
    // the count is 1, not 2.
    EXPECT_EQ(VisibleOf(AdFormat::Banner), Fills() ? 1 : 0);
    EXPECT_EQ(Infos("Requesting"), 3);
}

TEST_P(AdsManagerTest, RequestingTheBannerTwiceLeavesOneReleasingTheFirst) {
    Start(GetParam());
    Frames(3);
    const std::uint64_t first = VisibleBannerAt(adsdk::AdPosition::Top);
    manager->RequestBannerAd();
    manager->RequestBannerAd();  // the second load is still on its way: the first is dropped
    Frames(3);
    EXPECT_EQ(VisibleOf(AdFormat::Banner), Fills() ? 2 : 0);  // top and medium rectangle
    const std::uint64_t now = VisibleBannerAt(adsdk::AdPosition::Top);
    EXPECT_EQ(now != 0, Fills());
    // Without fill both ids are 0, so comparing them for inequality would fail.
    if (Fills()) {
        EXPECT_NE(now, first);
    }
    // The field holds a banner object even when its load failed, but nothing is visible then,
    // hence 0 and not its id.
    EXPECT_EQ(now, Fills() ? manager->bannerView->Id() : 0u);
    // Three automatic loads and the last request's: the released banner raises nothing.
    EXPECT_EQ(journal->Count(Fills() ? "loaded" : "failed to load"), 4);
}

TEST_P(AdsManagerTest, ADestroyedInterstitialIsNotReadyUntilReloaded) {
    Start(GetParam());
    Frames(3);
    // In contrast to the banner calls, this one really lets go of the object: the field is empty
    // and a new request is needed.
    manager->DestroyInterstitialAd();
    EXPECT_EQ(manager->interstitialAd, nullptr);
    manager->ShowInterstitialAd();
    EXPECT_EQ(Infos("Interstitial ad is not ready yet"), 1);
    manager->RequestAndLoadInterstitialAd();
    manager->ShowInterstitialAd();  // its load has not completed
    EXPECT_EQ(Infos("Interstitial ad is not ready yet"), 2);
    Frames(2);
    manager->ShowInterstitialAd();
    // With fill the ad shows and the count stays at 2. Without fill the reload failed, so this
    // third attempt logs once more.
    EXPECT_EQ(Infos("Interstitial ad is not ready yet"), Fills() ? 2 : 3);
    Frames(1);
    EXPECT_EQ(VisibleOf(AdFormat::Interstitial), Fills() ? 1 : 0);
    EXPECT_EQ(journal->Count("opening"), Fills() ? 1 : 0);
}

// Requesting puts an object in the field at once. From then on the manager passes the show call to
// the SDK instead of logging that the ad is not ready, and the refusal comes back as an event,
// with either network.
TEST_P(AdsManagerTest, ARewardedAdShownBeforeItLoadsAsksTheSdkAndFailsToShow) {
    Start(GetParam());
    Frames(3);
    manager->RequestAndLoadRewardedAd();
    EXPECT_EQ(Infos("Requesting Rewarded Ad."), 1);
    manager->ShowRewardedAd();
    EXPECT_EQ(Infos("Rewarded ad is not ready yet."), 0);
    Frames(2);
    EXPECT_EQ(journal->Count("failed to show"), 1);
    EXPECT_EQ(journal->Count("opening"), 0);
}

TEST_P(AdsManagerTest, EveryFormatClosesThroughTheSameListAndOnlyTheRewardedAdRewards) {
    Start(GetParam());
    Frames(3);
    manager->RequestAndLoadRewardedAd();
    manager->RequestAndLoadRewardedInterstitialAd();
    EXPECT_EQ(Infos("Requesting Rewarded Interstitial Ad."), 1);
    Frames(2);
    // This field is set only by a successful load, unlike bannerView and interstitialAd, which are
    // also set after a failed one.
    EXPECT_EQ(manager->rewardedInterstitialAd != nullptr, Fills());
    // One overlay path serves the three full-screen formats, so each ad has to be closed before
    // the next is shown.
    const std::string close = "AdOverlay/FullScreen/Close";

    // Interstitial: its close control appears after the delay.
    manager->ShowInterstitialAd();
    Frames(2);
    // Two frames into the ad the control exists but is still switched off, which is Inactive;
    // without an ad there is no such object, which is NotFound.
    EXPECT_EQ(engine::UiEvents::Click(Rt(), close),
              Fills() ? engine::UiResult::Inactive : engine::UiResult::NotFound);
    // 2 + 190 = 192 frames, just past the 180 of the close delay.
    Frames(190);
    EXPECT_EQ(engine::UiEvents::Click(Rt(), close),
              Fills() ? engine::UiResult::Done : engine::UiResult::NotFound);
    Frames(2);
    EXPECT_EQ(VisibleOf(AdFormat::Interstitial), 0);
    EXPECT_EQ(journal->Count("closed"), Fills() ? 1 : 0);

    // Rewarded ad: the reward once, when the countdown ends; then it can be closed.
    manager->ShowRewardedAd();
    Frames(2);
    EXPECT_EQ(VisibleOf(AdFormat::Rewarded), Fills() ? 1 : 0);
    EXPECT_EQ(journal->Count("reward"), 0);
    // 2 + 310 = 312 frames, just past the 300 of the countdown.
    Frames(310);
    EXPECT_EQ(journal->Count("reward"), Fills() ? 1 : 0);
    EXPECT_EQ(engine::UiEvents::Click(Rt(), close),
              Fills() ? engine::UiResult::Done : engine::UiResult::NotFound);
    Frames(2);
    EXPECT_EQ(journal->Count("closed"), Fills() ? 2 : 0);

    // Rewarded interstitial: its reward fires no list; dismissing it clears the field.
    const std::size_t before = journal->lines.size();
    manager->ShowRewardedInterstitialAd();
    Frames(320);
    EXPECT_EQ(VisibleOf(AdFormat::RewardedInterstitial), Fills() ? 1 : 0);
    // The result is not checked, as it depends on the network; the empty field checked below is
    // right in both cases.
    engine::UiEvents::Click(Rt(), close);
    Frames(2);
    EXPECT_EQ(manager->rewardedInterstitialAd, nullptr);
    EXPECT_EQ(journal->lines.size(), before);
    EXPECT_EQ(journal->Count("reward"), Fills() ? 1 : 0);

    // A banner click opens its link and closes when the player is back.
    EXPECT_EQ(engine::UiEvents::Click(Rt(), "AdOverlay/TopBanner"),
              Fills() ? engine::UiResult::Done : engine::UiResult::NotFound);
    Frames(2);
    // Three openings and three closings: the interstitial, the rewarded ad and the banner. The
    // rewarded interstitial contributes none.
    EXPECT_EQ(journal->Count("opening"), Fills() ? 3 : 0);
    EXPECT_EQ(journal->Count("closed"), Fills() ? 3 : 0);
    EXPECT_EQ(Rt().GetPlatform().OpenedAddresses().size(), Fills() ? 1u : 0u);
    EXPECT_EQ(journal->offMainThread, 0);
}

// A full-screen ad that the player is looking at is theirs until they close it: requesting a
// new one, which replaces the object in the manager's field, leaves it on screen, and it still
// earns its reward and raises its closed event. One that is not showing yet is simply
// replaced: it raises nothing more.
class ShowingAds : public AdsManagerTest {
protected:
    // Takes the first visible ad that is not a banner, or 0 when there is none.
    std::uint64_t FullScreenId() {
        for (const auto& v : Visible()) {
            if (v.format != AdFormat::Banner) return v.adId;
        }
        return 0;
    }
    // Closes the full-screen ad as a player does, through its close control on the screen.
    engine::UiResult Close() {
        return engine::UiEvents::PointerClick(Rt(), "AdOverlay/FullScreen/Close");
    }
};

TEST_F(ShowingAds, AShowingAdLivesOnUntilClosedWhenANewOneIsRequested) {
    struct Case {
        const char* name;
        void (AdsManagerAR::*request)();
        void (AdsManagerAR::*show)();
        // 300 and 180 are the countdown and the close delay in frames. The second ad of each row
        // waits this long after 2 frames, so 182 frames against 180: lengthening a delay in Start
        // means changing these too.
        int closableAfter;  // frames
        bool rewards;
    };
    const Case cases[] = {
        {"rewarded", &AdsManagerAR::RequestAndLoadRewardedAd, &AdsManagerAR::ShowRewardedAd, 300,
         true},
        {"interstitial", &AdsManagerAR::RequestAndLoadInterstitialAd,
         &AdsManagerAR::ShowInterstitialAd, 180, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Starts the log afresh for each row, so the counts of closed ads do not add up across
        // rows.
        engine::Log::StartCapture();
        Start(Network::Test);
        Frames(3);
        AdsManagerAR& m = *manager;
        (m.*c.request)();
        Frames(2);
        (m.*c.show)();
        Frames(60);  // a second into the ad
        const std::uint64_t first = FullScreenId();
        // Stops here if nothing is showing, since the later comparisons with this id would mean
        // nothing.
        ASSERT_NE(first, 0u);
        EXPECT_EQ(journal->Count("opening"), 1);

        (m.*c.request)();  // the field takes a new ad; the one on screen stays
        Frames(2);
        EXPECT_EQ(FullScreenId(), first);
        EXPECT_EQ(journal->Count("closed"), 0);
        Frames(c.closableAfter);
        // The reward comes from the ad on screen, although the manager's field already holds its
        // successor.
        EXPECT_EQ(journal->Count("reward"), c.rewards ? 1 : 0);
        EXPECT_EQ(Close(), engine::UiResult::Done);
        Frames(2);
        EXPECT_EQ(FullScreenId(), 0u);
        EXPECT_EQ(journal->Count("closed"), 1);
        EXPECT_EQ(Infos("Ad closed: "), 1);

        // The new one shows, pays and closes on its own.
        (m.*c.show)();
        Frames(2);
        const std::uint64_t second = FullScreenId();
        EXPECT_NE(second, 0u);
        // A different id proves that this is the replacement and not the first ad shown again.
        EXPECT_NE(second, first);
        Frames(c.closableAfter);
        EXPECT_EQ(journal->Count("reward"), c.rewards ? 2 : 0);
        EXPECT_EQ(Close(), engine::UiResult::Done);
        Frames(2);
        EXPECT_EQ(journal->Count("closed"), 2);
        EXPECT_EQ(journal->offMainThread, 0);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(ShowingAds, ARewardedAdThatIsNotShowingIsSimplyReplaced) {
    Start(Network::Test);
    Frames(3);
    manager->RequestAndLoadRewardedAd();
    manager->RequestAndLoadRewardedAd();  // the first is still loading: it is dropped
    Frames(2);
    EXPECT_EQ(journal->Count("loaded"), 3 + 1);  // the three automatic loads and the second
    manager->RequestAndLoadRewardedAd();         // loaded and not shown: dropped as well
    Frames(2);
    manager->ShowRewardedAd();
    Frames(2);
    // The ad on screen is the third one requested, the one left in the field.
    EXPECT_EQ(FullScreenId(), manager->rewardedAd->Id());
    EXPECT_EQ(journal->Count("opening"), 1);
    Frames(300);
    // Three requests, one ad shown, one reward: the dropped ads add nothing.
    EXPECT_EQ(journal->Count("reward"), 1);
    EXPECT_EQ(Close(), engine::UiResult::Done);
    Frames(2);
    EXPECT_EQ(journal->Count("closed"), 1);
}

// Runs each TEST_P once per network. The generator's result becomes part of the test name, so
// ToString has to give distinct names made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Networks, AdsManagerTest, ::testing::Values(Network::Test, Network::None),
                         [](const auto& info) { return std::string(adsdk::ToString(info.param)); });

// The SDK's thread raises events while the main loop runs (the thread-sanitizer build checks
// the hand-over); listeners run on the main thread in event order, and the same seed gives the
// same frames.
class Handover : public testing_support::SceneFixture {
protected:
    // Restart gives a new runtime for each run, so frame numbers start again and two runs can be
    // compared entry by entry. The fill rate mixes loaded and failed events, and the latency
    // spreads them over up to 0.1 seconds, about 6 frames.
    std::vector<std::string> Run(std::uint32_t seed) {
        Restart();
        adsdk::Settings s;
        s.network = Network::House;
        s.seed = seed;
        s.fillRate = 0.7f;
        s.minLatency = 0.0f;
        s.maxLatency = 0.1f;
        adsdk::AdCard card;
        card.title = "Card";
        card.link = "https://example.com/card";
        s.catalogue = {card};
        adsdk::Install(Rt(), s);
        Rt().RegisterScene("First", [this](engine::Runtime& rt) {
            auto& m = rt.CreateObject("AdsManager").AddComponent<AdsManagerAR>();
            journal = &rt.CreateObject("Journal").AddComponent<Journal>();
            journal->Listen(m);
        });
        Rt().LoadSceneNow("First");
        AdsManagerAR* m = AdsManagerAR::Instance();
        // The differing periods give 34 banner, 22 rewarded, 18 interstitial and 14 rewarded
        // interstitial requests, 88 in all. Some fall in the same frame, as the banner and the
        // rewarded ad do at frame 38.
        for (int frame = 0; frame < 240; ++frame) {
            // New requests every few frames while earlier ones are still due.
            if (frame % 7 == 3) m->RequestBannerAd();
            if (frame % 11 == 5) m->RequestAndLoadRewardedAd();
            if (frame % 13 == 6) m->RequestAndLoadInterstitialAd();
            if (frame % 17 == 8) m->RequestAndLoadRewardedInterstitialAd();
            Frames(1);
        }
        EXPECT_EQ(journal->offMainThread, 0);
        // Returned by value, because the journal itself goes with the next Restart.
        return journal->lines;
    }
    Journal* journal = nullptr;
};

TEST_F(Handover, EventsReachTheMainThreadAtTheirDueFramesTheSameOnEveryRun) {
    const std::vector<std::string> first = Run(7);
    const std::vector<std::string> again = Run(7);
    const std::vector<std::string> other = Run(8);
    // Guards the equality check below, which two empty or nearly empty journals would pass too.
    EXPECT_GT(first.size(), 40u);
    EXPECT_EQ(first, again);
    EXPECT_NE(first, other);
    // Frames never go backwards: events are delivered in the order they fell due.
    for (std::size_t i = 1; i < first.size(); ++i) {
        // stoi reads the leading number and stops at the space, so "17 loaded" gives 17. Equal
        // frames are allowed, as several events can fall in one.
        EXPECT_LE(std::stoi(first[i - 1]), std::stoi(first[i]));
    }
}

}  // namespace
