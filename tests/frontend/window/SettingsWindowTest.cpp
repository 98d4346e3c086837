// The settings screen in the window: what the pointer and the keys change there reaches the
// sound, the 3D view, the window and the key map at once.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/GameplayScreen.h"
#include "content/LevelDialogs.h"
#include "content/SettingsScreen.h"
#include "engine/audio/Sound.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "engine/storage/StoredSettings.h"
#include "frontend/headless/Dump.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "game/machines/CraneControls.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/PlayerSettings.h"
#include "game/persistence/SaveFile.h"
#include "tests/tools/RunProcess.h"
#include "tests/tools/nrbf-reference/ReferenceProgram.h"

namespace {

namespace fs = std::filesystem;
namespace st = content::settings;
constexpr float kFrame = 1.0f / 60.0f;

class SettingsWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-settings-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
        engine::Log::StartCapture();
    }
    void TearDown() override {
        game.reset();
        fs::remove_all(dir);
    }
    frontend::WindowOptions Options(const char* scene, int level, const char* data) const {
        frontend::WindowOptions o;
        o.run.scene = scene;
        if (level >= 0) o.run.level = level;
        o.run.dataDir = (dir / data).string();
        o.fixedFrameTime = true;
        return o;
    }
    void Begin(frontend::WindowOptions o) {
        game.reset();
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        // The scenes and the house ads, as the game's executable sets them up.
        const auto scenes = [](engine::Runtime& rt) {
            content::InstallAds(rt, adsdk::Network::House, 1);
            content::RegisterBuildOrder(rt);
        };
        ASSERT_EQ(game->Prepare(scenes, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
        ASSERT_TRUE(game->Step(kFrame));
    }
    engine::Runtime& Rt() { return game->Rt(); }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(kFrame));
    }
    // A press and a release of the left mouse button at a point in drawing pixels (origin
    // bottom-left, y up), each followed by a frame.
    void Tap(engine::Vec2 pixel) {
        for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) {
            SDL_Event e = frontend::MouseEvent(game->GetWindow(), type, pixel);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(game->Step(kFrame));
        }
    }
    engine::PixelRect RectOf(const std::string& path) {
        engine::SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return game->Layout().RectOf(*o->GetComponent<engine::UIControl>());
    }
    void TapControl(const std::string& path) { Tap(RectOf(path).Center()); }
    void Key(SDL_Scancode key, bool down) {
        SDL_Event e = frontend::KeyEvent(game->GetWindow(), key, down);
        ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
    }
    void Press(SDL_Scancode key) {
        Key(key, true);
        Steps(1);
        Key(key, false);
        Steps(1);
    }
    std::string Label(const std::string& path) {
        return Rt().FindPath(path)->GetComponent<engine::Button>()->label;
    }
    // Holds W (the arm's first joint) for `frames` frames; whether its motor was humming.
    bool DriveTheArm(int frames) {
        Key(SDL_SCANCODE_W, true);
        for (int i = 0; i < frames; ++i) game->Step(kFrame);
        bool humming = false;
        for (game::CraneControls* arm : Rt().FindComponents<game::CraneControls>())
            humming = humming || (arm->audioSource && arm->audioSource->IsPlaying());
        Key(SDL_SCANCODE_W, false);
        game->Step(kFrame);
        return humming;
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
};

TEST_F(SettingsWindow, WithMusicAndEffectsOffTheWindowPlaysNoSoundAndTheSaveSaysSo) {
    // As the game starts, the station's music and the arm's motor are heard.
    Begin(Options("GamePlay", 0, "loud"));
    ASSERT_TRUE(game->Audio().IsOpen()) << "no audio device under the dummy driver";
    EXPECT_TRUE(DriveTheArm(60));
    EXPECT_GT(game->Audio().Queued(), 0u);
    EXPECT_GT(game->Audio().Peak(), 0.05f);

    // In the main menu's settings, music and then effects go off, by the pointer.
    Begin(Options("MainMenu", -1, "quiet"));
    TapControl(st::kMenuButton);
    TapControl(st::Path(st::kMenuScreen, st::kMusic));
    TapControl(st::Path(st::kMenuScreen, st::kEffects));
    EXPECT_EQ(Label(st::Path(st::kMenuScreen, st::kMusic)), "OFF");
    EXPECT_EQ(Label(st::Path(st::kMenuScreen, st::kEffects)), "OFF");
    const std::string save = game::DataManager::Instance()->path;
    game.reset();  // the end of the run: everything written reaches the disk

    // A later run plays the station with the arm humming, and the mixer hears nothing.
    Begin(Options("GamePlay", 0, "quiet"));
    const std::uint64_t before = game->Audio().Queued();
    EXPECT_TRUE(DriveTheArm(60)) << "the arm's motor did not play";
    EXPECT_GT(game->Audio().Queued(), before);
    EXPECT_EQ(game->Audio().Peak(), 0.0f);
    game.reset();

    const game::SaveReadResult r = game::ReadSaveFile(save);
    ASSERT_EQ(r.status, game::SaveReadStatus::Loaded) << r.error;
    EXPECT_FALSE(r.data.settingValues.isMusicSoundOn);
    EXPECT_FALSE(r.data.settingValues.iseffectSoundOn);
    std::string whyNot;
    const std::optional<test::ReferenceProgram> reference = test::ReferenceProgram::Build(
        NRBF_REFERENCE_SOURCE, NRBF_REFERENCE_CACHE, CARFACTORY_GAME_LIBRARY_NAME, whyNot);
    if (!reference) GTEST_SKIP() << "reference serializer unavailable: " << whyNot;
    const test::ProcessResult read = reference->Run({"dump", save});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_NE(read.out.find("isMusicSoundOn 0\niseffectSoundOn 0\n"), std::string::npos)
        << read.out;
}

TEST_F(SettingsWindow, AKeyChosenInTheSettingsDrivesTheGameAtOnceAndSwapsWithItsOldOwner) {
    Begin(Options("GamePlay", 0, "data"));
    TapControl(content::dialogs::kPauseButton);
    TapControl(st::kPauseButton);
    const auto in = [](const char* child) { return st::Path(st::kDialogsScreen, child); };
    TapControl(in(st::kKeysTab));
    const std::string weld = in("Keys/KeyWeld");
    const std::string firstArmUp = in("Keys/KeyFirstArmUp");

    // WELD takes X.
    TapControl(weld);
    EXPECT_EQ(Label(weld), "WELD: PRESS A KEY");
    Press(SDL_SCANCODE_X);
    EXPECT_EQ(Label(weld), "WELD: X");
    // Escape leaves a binding as it was.
    TapControl(firstArmUp);
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_EQ(Label(firstArmUp), "FIRST ARM UP: W");
    // FIRST ARM UP takes X from WELD, which gets W in its place.
    TapControl(firstArmUp);
    Press(SDL_SCANCODE_X);
    EXPECT_EQ(Label(firstArmUp), "FIRST ARM UP: X");
    EXPECT_EQ(Label(weld), "WELD: W");
    EXPECT_EQ(Rt().Settings().GetInt("KeyWeld"), SDL_SCANCODE_W);
    EXPECT_EQ(Rt().Settings().GetInt("KeyFirstArmUp"), SDL_SCANCODE_X);
    // The keys that move the focus on a menu are keys like any other while one is chosen.
    const std::string paint = in("Keys/KeyPaint");
    TapControl(paint);
    Press(SDL_SCANCODE_UP);
    EXPECT_EQ(Label(paint), "PAINT: UP");
    EXPECT_EQ(Label(in("Keys/KeySecondArmUp")), "SECOND ARM UP: P");
    TapControl(paint);
    Press(SDL_SCANCODE_RETURN);
    EXPECT_EQ(Label(paint), "PAINT: RETURN");
    EXPECT_TRUE(Rt().FindPath(st::kDialogsScreen)->ActiveInHierarchy());

    // Escape is the screen's way back, to the pause dialog.
    Press(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Rt().FindPath(st::kDialogsScreen)->ActiveInHierarchy());
    ASSERT_TRUE(Rt().FindPath(content::dialogs::kPause)->ActiveInHierarchy());
    TapControl(content::dialogs::kPauseResume);
    ASSERT_GT(Rt().TimeScale(), 0.0f);
    Key(SDL_SCANCODE_X, true);
    Key(SDL_SCANCODE_W, true);
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_RETURN, true);
    Steps(1);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 1.0f);
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    EXPECT_TRUE(Rt().Input().GetButton("Fire2"));
    Key(SDL_SCANCODE_W, false);
    Key(SDL_SCANCODE_RETURN, false);
    Steps(1);
    EXPECT_FALSE(Rt().Input().GetButton("Fire1")) << "Space welds no more";
    EXPECT_FALSE(Rt().Input().GetButton("Fire2"));
    Key(SDL_SCANCODE_P, true);
    Steps(1);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kSecondArm), 1.0f);
    EXPECT_FALSE(Rt().Input().GetButton("Fire2")) << "P went over to SECOND ARM UP";
}

TEST_F(SettingsWindow,
       VolumeQualityAndFullScreenApplyAtOnceAndTheCommandLineQualityHoldsUntilPicked) {
    frontend::WindowOptions o = Options("MainMenu", -1, "data");
    o.quality = frontend::RenderQuality::High;
    o.qualityGiven = true;
    Begin(o);
    EXPECT_EQ(game->Quality(), frontend::RenderQuality::High) << "over the stored auto";
    const auto in = [](const char* child) { return st::Path(st::kMenuScreen, child); };
    TapControl(st::kMenuButton);

    const engine::PixelRect slider = RectOf(in(st::kVolume));
    Tap({slider.min.x + 0.5f * slider.Size().x, slider.Center().y});
    EXPECT_FLOAT_EQ(game->Audio().Volume(), 0.5f);
    TapControl(in(st::kQualityLow));
    EXPECT_EQ(game->Quality(), frontend::RenderQuality::Low);
    TapControl(in(st::kQualityAuto));
    EXPECT_EQ(game->Quality(), frontend::RenderQuality::Auto);
    TapControl(in(st::kQualityLow));

    // Full screen where the display offers it, else one line saying why.
    TapControl(in(st::kFullScreen));
    const int refused = engine::Log::CountCaptured(engine::LogLevel::Error, "full screen");
    EXPECT_TRUE(game->GetWindow().FullScreen() || refused == 1) << refused;
    TapControl(in(st::kFullScreen));
    EXPECT_FALSE(game->GetWindow().FullScreen());
    game.reset();

    // The next run starts as picked, with no quality on its command line.
    Begin(Options("MainMenu", -1, "data"));
    EXPECT_EQ(game->Quality(), frontend::RenderQuality::Low);
    EXPECT_FLOAT_EQ(game->Audio().Volume(), 0.5f);
}

// The window follows the stored settings as they change; a change of another screen's key (the
// rate-us flag, the car's colour kept at the paint booth's end) lets go of no key held.
TEST_F(SettingsWindow, AnotherStoredSettingChangingLeavesTheKeysHeld) {
    Begin(Options("GamePlay", 0, "data"));
    Key(SDL_SCANCODE_SPACE, true);
    Key(SDL_SCANCODE_W, true);
    Steps(2);
    ASSERT_TRUE(Rt().Input().GetButton("Fire1"));
    Rt().Settings().SetInt("Rateus", 1);
    Steps(2);
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis(content::axes::kFirstArm), 1.0f);
    Key(SDL_SCANCODE_SPACE, false);
    Key(SDL_SCANCODE_W, false);
    Steps(1);
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
}

// A session that changes the settings, a key binding among them, replays headless to the
// dump the window ended with: the key the binding took is in the recording.
TEST_F(SettingsWindow, ASessionThatBindsAKeyReplaysHeadlessToTheSameDump) {
    frontend::WindowOptions o = Options("MainMenu", -1, "window-data");
    o.recordPath = (dir / "session.txt").string();
    o.recordSession.scene = "MainMenu";
    o.recordSession.seed = 1;
    o.recordSession.ads = "house";
    Begin(o);
    const auto in = [](const char* child) { return st::Path(st::kMenuScreen, child); };
    TapControl(st::kMenuButton);
    TapControl(in(st::kMusic));
    TapControl(in(st::kKeysTab));
    TapControl(in("Keys/KeyLifterHoistUp"));
    Press(SDL_SCANCODE_UP);
    Steps(5);
    ASSERT_EQ(Label(in("Keys/KeyLifterHoistUp")), "LIFTER HOIST UP: UP");
    const std::string window = (dir / "window.json").string();
    ASSERT_TRUE(frontend::WriteDump(Rt(), window));
    game.reset();

    std::ifstream recorded(dir / "session.txt");
    const std::string session((std::istreambuf_iterator<char>(recorded)),
                              std::istreambuf_iterator<char>());
    EXPECT_NE(session.find(" type 82\n"), std::string::npos) << session;
    const test::ProcessResult r = test::RunProcess(
        {std::string(CARFACTORY_BIN_DIR) + "/carfactory", "--headless", "--input",
         (dir / "session.txt").string(), "--data-dir", (dir / "replay-data").string(), "--dump",
         (dir / "replay.json").string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    auto read = [](const fs::path& path) {
        std::ifstream f(path);
        return std::string((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    const std::string replayed = read(dir / "replay.json");
    EXPECT_NE(replayed.find("LIFTER HOIST UP: UP"), std::string::npos);
    EXPECT_EQ(replayed, read(window));
}

}  // namespace
