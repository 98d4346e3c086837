// The level dialogs in the window: Escape and the pointer on their buttons and links.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/BuildOrder.h"
#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/LinkLabel.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"

namespace {

namespace fs = std::filesystem;
namespace dialogs = content::dialogs;

constexpr float kFrame = 1.0f / 60.0f;

class DialogsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-dialogs-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
        frontend::WindowOptions o;
        o.run.scene = "GamePlay";
        o.run.level = 0;
        o.run.dataDir = (dir / "data").string();
        o.fixedFrameTime = true;
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        ASSERT_EQ(game->Prepare(content::RegisterBuildOrder, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
        ASSERT_TRUE(game->Step(kFrame));
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    engine::Runtime& Rt() { return game->Rt(); }

    // Presses and lets go at a point in drawing pixels (origin bottom-left, y up).
    void Tap(engine::Vec2 pixel) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e = frontend::MouseEvent(game->GetWindow(), type, pixel);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(game->Step(kFrame));
        }
    }
    void TapControl(const char* path) {
        const auto* c = Rt().FindPath(path)->GetComponent<engine::UIControl>();
        Tap(game->Layout().RectOf(*c).Center());
    }
    void PressEscape() {
        for (const bool down : {true, false}) {
            SDL_Event e = frontend::KeyEvent(game->GetWindow(), SDL_SCANCODE_ESCAPE, down);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(game->Step(kFrame));
        }
    }
    bool Shown(const char* path) { return Rt().FindPath(path)->ActiveInHierarchy(); }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
};

TEST_F(DialogsWindow, EscapeAndThePointerPauseAndResume) {
    PressEscape();
    EXPECT_TRUE(Shown(dialogs::kPause));
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    PressEscape();  // on the dialog Escape goes back: it resumes
    EXPECT_FALSE(Shown(dialogs::kPause));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    PressEscape();
    EXPECT_TRUE(Shown(dialogs::kPause));
    // The dialog's backdrop takes the pointer off the screen below it.
    TapControl(dialogs::kPauseButton);
    TapControl(dialogs::kPauseResume);
    EXPECT_FALSE(Shown(dialogs::kPause));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    TapControl(dialogs::kPauseButton);
    EXPECT_TRUE(Shown(dialogs::kPause));
}

TEST_F(DialogsWindow, APointerOnALinksTextOpensItsAddressAndPlainTextNothing) {
    Rt().FindPath(dialogs::kRateUs)->SetActive(true);
    ASSERT_TRUE(game->Step(kFrame));
    const auto& label = *Rt().FindPath(dialogs::kRateUsLinks)->GetComponent<engine::LinkLabel>();
    const auto runs = engine::LinkLabel::Parse(label.text);
    const engine::Vec2 centre = game->Layout().RectOf(label).Center();
    const float scale = game->Layout().Scale();
    std::vector<std::string> want;
    for (const auto& box : label.Layout()) {
        Tap(centre + (box.min + box.max) * 0.5f * scale);
        const std::string& link = runs[box.run].link;
        if (link == dialogs::kStoreLink) want.push_back(Rt().GetPlatform().StorePageAddress());
        if (link == dialogs::kPrivacyLink) want.push_back("https://carfactory.example/privacy");
    }
    EXPECT_EQ(want.size(), 2u);
    EXPECT_EQ(Rt().GetPlatform().OpenedAddresses(), want);
}

}  // namespace
