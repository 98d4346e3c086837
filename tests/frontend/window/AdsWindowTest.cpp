// The ad overlay in the window: presses through the window's own event path under a
// full-screen ad reach nothing of the game, and its close control closes it where it is drawn.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/ui/Controls.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "game/ads/AdsManagerAR.h"
#include "packages/adsdk/AdOverlay.h"

namespace {

namespace fs = std::filesystem;
namespace dialogs = content::dialogs;

constexpr float kFrame = 1.0f / 60.0f;

class AdsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-adswindow-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
        frontend::WindowOptions o;
        o.run.scene = "GamePlay";
        o.run.level = 0;
        o.run.dataDir = (dir / "data").string();
        o.fixedFrameTime = true;
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        ASSERT_EQ(game->Prepare(
                      [](engine::Runtime& rt) {
                          content::InstallAds(rt, adsdk::Network::Test, 1);
                          content::RegisterBuildOrder(rt);
                      },
                      err),
                  0)
            << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
        Steps(3);
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    engine::Runtime& Rt() { return game->Rt(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(kFrame));
    }

    // Presses and lets go at a point in drawing pixels (origin bottom-left, y up).
    void Tap(engine::Vec2 pixel) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e = frontend::MouseEvent(game->GetWindow(), type, pixel);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(game->Step(kFrame));
        }
    }
    engine::Vec2 CentreOf(const char* path) {
        const auto* c = Rt().FindPath(path)->GetComponent<engine::UIControl>();
        return game->Layout().RectOf(*c).Center();
    }
    bool Shown(const char* path) { return Rt().FindPath(path)->ActiveInHierarchy(); }
    bool FullScreenAdShows() {
        for (const adsdk::VisibleAd& v : adsdk::VisibleAds(Rt())) {
            if (v.format != adsdk::AdFormat::Banner) return true;
        }
        return false;
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
};

TEST_F(AdsWindow, AnInterstitialTakesThePointerUntilItsCloseControlClosesIt) {
    game::AdsManagerAR::Instance()->ShowInterstitialAd();
    Steps(2);
    ASSERT_TRUE(FullScreenAdShows());
    // PAUSE, the sticks, WELD and the window's corners: none is reached under the ad.
    const engine::Vec2 size = game->GetWindow().DrawableSize();
    const engine::Vec2 pause = CentreOf(dialogs::kPauseButton);
    for (const engine::Vec2 at :
         {pause, CentreOf("Canvas/WeldButton"), CentreOf("Canvas/RoboticArmControls/LeftStick"),
          engine::Vec2(1, 1), engine::Vec2(size.x - 1, size.y - 1), engine::Vec2(1, size.y - 1)}) {
        Tap(at);
    }
    EXPECT_FALSE(Shown(dialogs::kPause));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    EXPECT_TRUE(FullScreenAdShows());

    Steps(180);  // its close delay
    ASSERT_TRUE(Shown(adsdk::kFullScreenClosePath));
    Tap(CentreOf(adsdk::kFullScreenClosePath));
    Steps(1);
    EXPECT_FALSE(FullScreenAdShows());
    Tap(pause);
    EXPECT_TRUE(Shown(dialogs::kPause));
}

}  // namespace
