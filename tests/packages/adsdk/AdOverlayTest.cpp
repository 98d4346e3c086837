// The SDK's overlay over the game's own scenes: what a full-screen ad covers, and where its
// close control is for a player. Pointer positions go through the screen's hit test, as the
// window's pointer, input scripts' clicks and the touch bot do.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "content/LevelDialogs.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/InputScript.h"
#include "game/ads/AdsManagerAR.h"
#include "game/flow/MainMenu.h"
#include "packages/adsdk/AdOverlay.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace dialogs = content::dialogs;
namespace menu = content::frontend_paths;
using engine::UiResult;
using engine::Vec2;

constexpr const char* kFullScreen = adsdk::kFullScreenPath;
constexpr const char* kClose = adsdk::kFullScreenClosePath;

class AdOverlay : public testing_support::SceneFixture {
protected:
    // The game's scenes with the test network, which fills every request at once.
    void Open(const char* scene, int level = 0) {
        content::InstallAds(Rt(), adsdk::Network::Test, 1);
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
        Frames(3);  // started, initialised, the three automatic loads in
        ASSERT_NE(Manager(), nullptr);
    }
    game::AdsManagerAR* Manager() { return game::AdsManagerAR::Instance(); }
    bool Active(const char* path) {
        const engine::SceneObject* o = Rt().FindPath(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    adsdk::AdFormat FullScreenFormat() {
        for (const adsdk::VisibleAd& v : adsdk::VisibleAds(Rt())) {
            if (v.format != adsdk::AdFormat::Banner) return v.format;
        }
        return adsdk::AdFormat::Banner;
    }
    void ShowInterstitial() {
        Manager()->ShowInterstitialAd();
        Frames(2);
        ASSERT_EQ(FullScreenFormat(), adsdk::AdFormat::Interstitial);
    }
    void ShowRewarded() {
        Manager()->RequestAndLoadRewardedAd();
        Frames(2);
        Manager()->ShowRewardedAd();
        Frames(2);
        ASSERT_EQ(FullScreenFormat(), adsdk::AdFormat::Rewarded);
    }

    // Every point of a grid over the whole window, its edges and corners included.
    static std::vector<Vec2> Grid(Vec2 window) {
        std::vector<Vec2> points;
        const int steps = 40;
        for (int i = 0; i <= steps; ++i) {
            for (int j = 0; j <= steps; ++j) {
                points.push_back({window.x * i / steps, window.y * j / steps});
            }
        }
        return points;
    }

    // Asserts that at every point of the window the hit test reaches the full-screen ad and
    // nothing under it, then presses and lets go there as a finger would.
    void ExpectCovered(Vec2 window) {
        SCOPED_TRACE(std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)));
        const engine::UiLayout layout(window);
        engine::ScreenPointer pointer;
        int under = 0;
        for (const Vec2 p : Grid(window)) {
            const engine::UIControl* c = engine::ControlAt(Rt(), layout, p);
            const std::string path = c != nullptr ? c->Owner().Path() : "nothing";
            if (!path.starts_with(kFullScreen)) {
                if (++under <= 5)
                    ADD_FAILURE() << path << " takes the pointer at " << p.x << ", " << p.y;
                continue;
            }
            pointer.Down(Rt(), layout, 1, p);
            pointer.Up(Rt(), layout, 1, p);
        }
        EXPECT_EQ(under, 0);
    }
};

// A full-screen ad over the gameplay screen, the menu's level panel and an open dialog: no
// point of the window reaches what lies under it, whatever the window's size, and clicks by
// path on what is under it are covered.
TEST_F(AdOverlay, NothingUnderAFullScreenAdTakesThePointerAnywhereOnTheScreen) {
    struct Case {
        const char* name;
        const char* scene;
        std::function<void()> before;  // what the player did before the ad came
        std::function<void()> show;
        const char* under;                // a control the player could use before the ad
        std::function<bool()> unchanged;  // what the click under the ad would change
    };
    const auto none = [] {};
    const auto interstitial = [this] { ShowInterstitial(); };
    const auto rewarded = [this] { ShowRewarded(); };
    const Case cases[] = {
        {"gameplay, interstitial", "GamePlay", none, interstitial, dialogs::kPauseButton,
         [this] { return !Active(dialogs::kPause); }},
        {"gameplay, rewarded", "GamePlay", none, rewarded, dialogs::kPauseButton,
         [this] { return !Active(dialogs::kPause); }},
        {"pause dialog, interstitial", "GamePlay",
         [this] {
             ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), dialogs::kPauseButton), UiResult::Done);
             Frames(1);
             ASSERT_TRUE(Active(dialogs::kPause));
         },
         interstitial, dialogs::kPauseResume,
         [this] { return Active(dialogs::kPause) && Rt().TimeScale() == 0.0f; }},
        {"menu's level panel, the interstitial of PLAY", "MainMenu",
         [this] {
             ASSERT_EQ(engine::UiEvents::PointerClick(Rt(), menu::kPlayButton), UiResult::Done);
         },
         [this] {
             Frames(2);
             ASSERT_EQ(FullScreenFormat(), adsdk::AdFormat::Interstitial);
             ASSERT_TRUE(Active(menu::kSelectButton));
         },
         menu::kSelectButton, [this] { return !Active(menu::kMenuLoading); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        Open(c.scene);
        c.before();
        c.show();
        EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), c.under), UiResult::Covered);
        for (const Vec2 window :
             {Vec2(1280, 720), Vec2(1920, 1080), Vec2(800, 600), Vec2(720, 1280)}) {
            ExpectCovered(window);
        }
        Frames(2);
        EXPECT_TRUE(c.unchanged());
        EXPECT_NE(FullScreenFormat(), adsdk::AdFormat::Banner) << "the ad closed";
    }
}

// The overlay stays on top of a scene that loads while a full-screen ad shows, from the first
// frame of the new scene on.
TEST_F(AdOverlay, AFullScreenAdStaysOverASceneThatLoadsUnderIt) {
    Open("GamePlay");
    ShowInterstitial();
    Rt().LoadScene("GamePlay");
    Frames(1);  // the new scene's objects are made at the end of this frame
    ASSERT_EQ(Rt().SceneLoadCount(), 2u);
    EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), dialogs::kPauseButton), UiResult::Covered);
    ExpectCovered({1280, 720});
    Frames(1);
    EXPECT_FALSE(Active(dialogs::kPause));
}

// A player closes a full-screen ad through its close control at the place it is drawn: the
// control is offered once the interstitial's delay or the rewarded ad's countdown has passed,
// and a press there before that reaches the ad's backdrop and closes nothing.
TEST_F(AdOverlay, TheCloseControlClosesTheAdWhereItIsDrawnOnceItIsOffered) {
    class Closings : public engine::Component {
    public:
        int closed = 0;
        void Closed() { ++closed; }
    };
    struct Case {
        const char* name;
        std::function<void()> show;
        float offeredAfter;  // seconds, the SDK's defaults
    };
    const Case cases[] = {{"interstitial", [this] { ShowInterstitial(); }, 3.0f},
                          {"rewarded", [this] { ShowRewarded(); }, 5.0f}};
    for (const Case& c : cases) {
        for (const Vec2 window : {Vec2(1280, 720), Vec2(720, 1280)}) {
            SCOPED_TRACE(std::string(c.name) + " " + std::to_string(int(window.x)));
            Restart();
            Open("GamePlay");
            auto& closings = Rt().CreateObject("Closings").AddComponent<Closings>();
            Manager()->OnAdClosedEvent.Add(engine::Listener<>(&closings, &Closings::Closed));
            c.show();
            const engine::UiLayout layout(window);
            const engine::SceneObject& close = *Rt().FindPath(kClose);
            const auto& button = *close.GetComponent<engine::Button>();
            const engine::PixelRect r = layout.RectOf(button);
            EXPECT_TRUE(r.min.x >= 0 && r.min.y >= 0 && r.max.x <= window.x && r.max.y <= window.y)
                << "the close control is off the screen";
            engine::ScreenPointer pointer;
            auto tap = [&] {
                pointer.Down(Rt(), layout, 1, r.Center());
                pointer.Up(Rt(), layout, 1, r.Center());
                Frames(2);
            };

            // Not offered yet: the press lands on the ad itself.
            EXPECT_FALSE(close.ActiveInHierarchy());
            const engine::UIControl* early = engine::ControlAt(Rt(), layout, r.Center());
            ASSERT_NE(early, nullptr);
            EXPECT_EQ(early->Owner().Path(), std::string(adsdk::kFullScreenBackdropPath));
            tap();
            EXPECT_EQ(FullScreenFormat(), c.name == std::string("interstitial")
                                              ? adsdk::AdFormat::Interstitial
                                              : adsdk::AdFormat::Rewarded);

            Frames(static_cast<int>(c.offeredAfter * 60.0f));
            EXPECT_TRUE(close.ActiveInHierarchy());
            EXPECT_EQ(engine::ControlAt(Rt(), layout, r.Center()), &button);
            EXPECT_EQ(closings.closed, 0);
            tap();
            EXPECT_EQ(FullScreenFormat(), adsdk::AdFormat::Banner) << "still showing";
            EXPECT_EQ(closings.closed, 1);
        }
    }
}

// The committed scripts that show the overlay's behaviour headless: what is under a
// full-screen ad is reached once the player has closed it, and not before; a showing rewarded
// ad is not lost to a new request.
TEST_F(AdOverlay, TheCommittedAdScriptsPlayAsTheySay) {
    struct Case {
        const char* script;
        const char* scene;
        int frames;
        std::vector<std::string> covered;  // the controls logged as covered, in order
        std::function<void()> after;
        std::function<void(int)> during = [](int) {};  // after each frame
        adsdk::Network network = adsdk::Network::Test;
        std::size_t unreached = covered.size();
    };
    const Case cases[] = {
        {"ads_cover_gameplay.txt",
         "GamePlay",
         480,
         {"Canvas/PauseButton", "Dialogs/PauseDialog/Resume"},
         [this] {
             EXPECT_FALSE(Active(dialogs::kPause));
             EXPECT_EQ(Rt().TimeScale(), 1.0f);
             EXPECT_EQ(Infos("Ad closed: interstitial"), 2);
         }},
        {"ads_cover_menu.txt",
         "MainMenu",
         300,
         {"Canvas/LevelPanel/Level0", "Canvas/LevelPanel/SelectButton"},
         [this] {
             EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
             EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
         }},
        // Not a cover: a rewarded ad that shows while a new one is requested stays until it is
        // closed, with its reward earned, and the new one shows after it.
        {"ads_rewarded_replaced.txt",
         "GamePlay",
         700,
         {},
         [this] {
             EXPECT_EQ(Infos("Ad shown: rewarded ad"), 2);
             EXPECT_EQ(Infos("Ad closed: rewarded ad"), 2);
             EXPECT_EQ(FullScreenFormat(), adsdk::AdFormat::Banner);
         },
         [this, first = std::uint64_t{0}](int f) mutable {
             std::uint64_t shown = 0;
             bool closable = false;
             for (const adsdk::VisibleAd& v : adsdk::VisibleAds(Rt())) {
                 if (v.format == adsdk::AdFormat::Rewarded) shown = v.adId, closable = v.closable;
             }
             if (f == 31) first = shown;
             if (f > 31 && f < 340) {
                 EXPECT_EQ(shown, first) << "frame " << f;
             }
             if (f == 335) {
                 EXPECT_TRUE(closable) << "the reward is not earned";
             }
             if (f == 400) {
                 EXPECT_NE(shown, 0u);
                 EXPECT_NE(shown, first);
             }
         }},
        // Loads of rewarded interstitials that fail or that nobody keeps are let go (on the
        // main thread: see AdNetwork.WhatTheGameHandsTheSdkIsLetGoOnTheMainThread).
        {"ads_rewarded_interstitial.txt",
         "GamePlay",
         400,
         {},
         [this] {
             EXPECT_EQ(Infos("Ad shown: rewarded interstitial"), 1);
             EXPECT_EQ(Infos("Ad closed: rewarded interstitial"), 1);
             EXPECT_EQ(Manager()->rewardedInterstitialAd, nullptr);
         }},
        {"ads_rewarded_interstitial.txt",
         "GamePlay",
         400,
         {},
         [this] {
             EXPECT_EQ(Infos("Ad shown: rewarded interstitial"), 0);
             EXPECT_EQ(Manager()->rewardedInterstitialAd, nullptr);
             EXPECT_EQ(Errors(), 0);
         },
         [](int) {},
         adsdk::Network::None,
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.script) + " " + adsdk::ToString(c.network));
        Restart();
        engine::Log::StartCapture();
        content::InstallAds(Rt(), c.network, 1);
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = c.scene == std::string("GamePlay") ? 0 : -1;
        ASSERT_TRUE(Rt().LoadSceneNow(c.scene));
        frontend::InputScript script;
        std::string error;
        ASSERT_TRUE(frontend::InputScript::ParseFile(
            std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/" + c.script, &script, &error))
            << error;
        // The script counts its frames from the scene's start, as a headless run does.
        for (int f = 1; f <= c.frames; ++f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
            Frames(1);
            c.during(f);
        }
        std::vector<std::string> covered;
        for (const engine::LogLine& l : engine::Log::Captured()) {
            const auto at = l.text.find(" not reached: another control covers it");
            if (at != std::string::npos)
                covered.push_back(l.text.substr(l.text.find(": ") + 2, at - l.text.find(": ") - 2));
        }
        EXPECT_EQ(covered, c.covered);
        EXPECT_EQ(script.UnreachedCount(), c.unreached);
        c.after();
    }
}

// The overlay is made when its first ad shows. When that is a full-screen ad (no banner has
// filled before it), it has one full-screen object all the same, so the close control at its
// path is the one on the screen.
TEST_F(AdOverlay, AFullScreenAdShownBeforeAnyBannerHasOneCloseControlAtItsPath) {
    for (const adsdk::AdFormat format :
         {adsdk::AdFormat::Interstitial, adsdk::AdFormat::Rewarded}) {
        SCOPED_TRACE(adsdk::ToString(format));
        Restart();
        adsdk::Settings s;
        s.network = adsdk::Network::Test;
        adsdk::Install(Rt(), s);
        std::unique_ptr<adsdk::Interstitial> interstitial;
        std::unique_ptr<adsdk::Rewarded> rewarded;
        if (format == adsdk::AdFormat::Interstitial) {
            interstitial = std::make_unique<adsdk::Interstitial>("interstitial");
            interstitial->Load(adsdk::Request());
        } else {
            rewarded = std::make_unique<adsdk::Rewarded>("rewarded");
            rewarded->Load(adsdk::Request());
        }
        Frames(2);
        EXPECT_EQ(Rt().FindPath("AdOverlay"), nullptr) << "made before anything showed";
        if (interstitial) interstitial->Show();
        if (rewarded) rewarded->Show();
        Frames(2);
        ASSERT_EQ(FullScreenFormat(), format);
        const engine::SceneObject& overlay = *Rt().FindPath("AdOverlay");
        int fullScreens = 0;
        for (const engine::SceneObject* child : overlay.Children()) {
            fullScreens += child->Name() == "FullScreen" ? 1 : 0;
        }
        EXPECT_EQ(fullScreens, 1);
        Frames(320);  // past the close delay and the countdown
        EXPECT_TRUE(Rt().FindPath(kClose)->ActiveInHierarchy());
        const engine::UiLayout layout(engine::UiLayout::kReferenceSize);
        const auto* close = Rt().FindPath(kClose)->GetComponent<engine::Button>();
        EXPECT_EQ(engine::ControlAt(Rt(), layout, layout.RectOf(*close).Center()), close);
        EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), kClose), UiResult::Done);
        Frames(2);
        EXPECT_EQ(FullScreenFormat(), adsdk::AdFormat::Banner);
    }
}

}  // namespace
