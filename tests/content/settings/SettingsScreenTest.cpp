// The settings screen as a player meets it: opened from the main menu and from the pause
// dialogs of the levels and the mission, worked through the screen's hit test and pointer
// presses at screen positions, on the real scenes of the build order.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "content/LevelDialogs.h"
#include "content/MissionScene.h"
#include "content/SettingsScreen.h"
#include "engine/audio/Sound.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/HeadlessRunner.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/PlayerSettings.h"
#include "game/persistence/SaveFile.h"
#include "tests/support/SceneFixture.h"
#include "tests/tools/nrbf-reference/ReferenceProgram.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
namespace fe = content::frontend_paths;
namespace st = content::settings;
namespace ps = game::PlayerSettings;

class SettingsScreen : public testing_support::SceneFixture {
protected:
    void Load(const char* scene, int level = -1) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
        Frames(2);
    }
    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Control(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (c == nullptr) throw std::runtime_error("no such control at " + path);
        return *c;
    }
    // A press and a release at `at`, a frame apart, as a finger makes them.
    void TapAt(Vec2 at) {
        pointer.Down(Rt(), layout, 1, at);
        Frames(1);
        pointer.Up(Rt(), layout, 1, at);
        Frames(1);
    }
    // A tap at the centre of the control at `path`, wherever the screen has it.
    void Tap(const std::string& path) {
        TapAt(layout.RectOf(Control<engine::UIControl>(path)).Center());
    }
    std::string In(const char* child) const { return st::Path(screen, child); }
    std::string Label(const char* child) { return Control<engine::Button>(In(child)).label; }
    game::PlayerData Saved() {
        game::SaveReadResult r = game::ReadSaveFile(game::DataManager::Instance()->path);
        EXPECT_EQ(r.status, game::SaveReadStatus::Loaded) << r.error;
        return r.data;
    }
    bool Shown(const std::string& path) { return At(path).ActiveInHierarchy(); }
    // Whether every point of the screen reaches the settings screen (or the banners, which the
    // ad SDK draws over the whole game): nothing under it takes a press.
    void ExpectOnlyTheScreenTakesThePointer() {
        const SceneObject& root = At(screen);
        const SceneObject* ads = Rt().FindPath("AdOverlay");
        for (float x = 0.0f; x <= 1280.0f; x += 20.0f) {
            for (float y = 0.0f; y <= 720.0f; y += 20.0f) {
                const engine::UIControl* c = engine::ControlAt(Rt(), layout, {x, y});
                bool under = false;
                for (const SceneObject* o = c != nullptr ? &c->Owner() : nullptr; o != nullptr;
                     o = o->Parent()) {
                    under = under || o == &root || o == ads;
                }
                ASSERT_TRUE(under) << "(" << x << ", " << y << ") reaches "
                                   << (c != nullptr ? c->Owner().Path() : "nothing");
            }
        }
    }
    engine::SoundSource& Music() { return Control<engine::SoundSource>("Music"); }

    const engine::UiLayout layout{engine::UiLayout::kReferenceSize};
    engine::ScreenPointer pointer;
    const char* screen = st::kMenuScreen;
};

TEST_F(SettingsScreen, InTheMenuEachSettingChangesWhatItControlsThroughThePointer) {
    Load(fe::kMenuScene);
    EXPECT_TRUE(Music().IsPlaying()) << "the menu plays its music from the start";
    ASSERT_FALSE(Shown(screen));
    Tap(st::kMenuButton);
    ASSERT_TRUE(Shown(screen));
    ExpectOnlyTheScreenTakesThePointer();
    // The card stands beside the hall, not over the menu: the menu's title and PLAY go while
    // it is open (BACK below brings them back).
    EXPECT_FALSE(Shown("Canvas/MainPanel"));

    // Music and effects: the sound follows at once, the save file holds the flag.
    EXPECT_EQ(Label(st::kMusic), "ON");
    Tap(In(st::kMusic));
    EXPECT_FALSE(Rt().Audio().musicOn);
    EXPECT_FALSE(Music().IsPlaying());
    EXPECT_EQ(Label(st::kMusic), "OFF");
    EXPECT_FALSE(Saved().settingValues.isMusicSoundOn);
    EXPECT_TRUE(Saved().settingValues.iseffectSoundOn);
    Tap(In(st::kEffects));
    EXPECT_FALSE(Rt().Audio().effectsOn);
    EXPECT_EQ(Label(st::kEffects), "OFF");
    EXPECT_FALSE(Saved().settingValues.iseffectSoundOn);
    Tap(In(st::kMusic));
    EXPECT_TRUE(Rt().Audio().musicOn);
    EXPECT_TRUE(Music().IsPlaying());
    EXPECT_TRUE(Saved().settingValues.isMusicSoundOn);
    EXPECT_FALSE(Saved().settingValues.iseffectSoundOn);
    EXPECT_EQ(Saved().unlockedLevels, 1) << "the rest of the record is kept";

    // The volume: where the finger lands on the slider.
    const engine::PixelRect slider = layout.RectOf(Control<engine::Slider>(In(st::kVolume)));
    TapAt({slider.min.x + 0.25f * slider.Size().x, slider.Center().y});
    EXPECT_EQ(Rt().Settings().GetInt(ps::kVolume), 25);
    EXPECT_EQ(Control<engine::TextLabel>(In(st::kVolumeText)).text, "25%");

    // Quality: one of three, the chosen one outlined.
    const char* qualities[] = {st::kQualityLow, st::kQualityHigh, st::kQualityAuto};
    EXPECT_TRUE(Control<engine::Button>(In(st::kQualityAuto)).outline) << "auto until chosen";
    for (int q : {0, 1, 2}) {
        SCOPED_TRACE(qualities[q]);
        Tap(In(qualities[q]));
        EXPECT_EQ(Rt().Settings().GetInt(ps::kQuality, -1), q);
        for (int other : {0, 1, 2})
            EXPECT_EQ(Control<engine::Button>(In(qualities[other])).outline, other == q);
    }

    EXPECT_EQ(Label(st::kFullScreen), "OFF");
    Tap(In(st::kFullScreen));
    EXPECT_EQ(Rt().Settings().GetInt(ps::kFullScreen), 1);
    EXPECT_EQ(Label(st::kFullScreen), "ON");

    // The key bindings' page: a binding waits for a key once pressed, and not after a second
    // press or a change of page.
    Tap(In(st::kKeysTab));
    EXPECT_TRUE(Shown(In(st::kKeysPage)));
    EXPECT_FALSE(Shown(In(st::kGeneralPage)));
    const std::string weld = std::string(st::kKeyPrefix) + "KeyWeld";
    EXPECT_EQ(Label(weld.c_str()), "WELD: SPACE");
    Tap(In(weld.c_str()));
    EXPECT_EQ(Label(weld.c_str()), "WELD: PRESS A KEY");
    Tap(In(weld.c_str()));
    EXPECT_EQ(Label(weld.c_str()), "WELD: SPACE");
    Tap(In(weld.c_str()));
    Tap(In(st::kGeneralTab));
    EXPECT_TRUE(Shown(In(st::kGeneralPage)));
    Tap(In(st::kKeysTab));
    EXPECT_EQ(Label(weld.c_str()), "WELD: SPACE");

    // BACK gives the menu the pointer again; opened again, the screen shows what was chosen.
    Tap(In(st::kBack));
    EXPECT_FALSE(Shown(screen));
    Tap(fe::kPlayButton);
    EXPECT_TRUE(Shown(fe::kLevelPanel));
    Restart();
    Load(fe::kMenuScene);
    EXPECT_FALSE(Rt().Audio().effectsOn) << "read back from the save file at the start";
    EXPECT_TRUE(Music().IsPlaying());
    Tap(st::kMenuButton);
    EXPECT_EQ(Label(st::kEffects), "OFF");
    EXPECT_EQ(Label(st::kFullScreen), "ON");
    EXPECT_EQ(Control<engine::TextLabel>(In(st::kVolumeText)).text, "25%");
    EXPECT_TRUE(Control<engine::Button>(In(st::kQualityAuto)).outline);
}

TEST_F(SettingsScreen, ThePauseDialogsOfTheLevelsAndTheMissionOpenItOverThemselves) {
    struct Case {
        const char* scene;
        int level;
        const char* pauseButton;
        const char* pauseDialog;
        const char* settingsButton;
        const char* screen;
    };
    for (const Case& c :
         {Case{"GamePlay", 0, content::dialogs::kPauseButton, content::dialogs::kPause,
               st::kPauseButton, st::kDialogsScreen},
          Case{"WeldingStation", 0, content::dialogs::kPauseButton, content::dialogs::kPause,
               st::kPauseButton, st::kDialogsScreen},
          Case{content::mission::kScene, -1, content::mission::kPauseButton,
               content::mission::kPausePanel, st::kMissionPauseButton, st::kMissionScreen}}) {
        SCOPED_TRACE(c.scene);
        Restart();
        Load(c.scene, c.level);
        screen = c.screen;
        EXPECT_TRUE(Music().IsPlaying()) << "the factory's music plays from the start";
        Tap(c.pauseButton);
        ASSERT_TRUE(Shown(c.pauseDialog));
        Tap(c.settingsButton);
        ASSERT_TRUE(Shown(screen));
        ExpectOnlyTheScreenTakesThePointer();
        Tap(In(st::kMusic));
        EXPECT_FALSE(Music().IsPlaying());
        EXPECT_FALSE(Saved().settingValues.isMusicSoundOn);
        Tap(In(st::kMusic));
        EXPECT_TRUE(Music().IsPlaying());
        // BACK leads back to the pause dialog, with game time still stopped.
        Tap(In(st::kBack));
        EXPECT_FALSE(Shown(screen));
        EXPECT_TRUE(Shown(c.pauseDialog));
        EXPECT_EQ(Rt().TimeScale(), 0.0f);
    }
}

// The level's dialog manager saves the record it loaded when the scene began; music turned off
// in its pause dialog must not come back on with the unlock of the next level.
TEST_F(SettingsScreen, MusicTurnedOffInALevelStaysOffThroughTheLevelsOwnSave) {
    Load("GamePlay", 0);
    Tap(content::dialogs::kPauseButton);
    Tap(st::kPauseButton);
    screen = st::kDialogsScreen;
    Tap(In(st::kMusic));
    Tap(In(st::kEffects));
    Tap(In(st::kBack));
    Tap(content::dialogs::kPauseResume);
    ASSERT_GT(Rt().TimeScale(), 0.0f);

    // The bot plays the station and answers the dialogs: CONTINUE, LATER, NEXT.
    bot::Autoplay bot;
    const std::uint64_t loads = Rt().SceneLoadCount();
    for (int f = 0; f < 4000 && Rt().SceneLoadCount() == loads; ++f) {
        bot.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
    }
    ASSERT_GT(Rt().SceneLoadCount(), loads) << "the bot did not reach the next level";
    const game::PlayerData saved = Saved();
    EXPECT_EQ(saved.unlockedLevels, 2);
    EXPECT_FALSE(saved.settingValues.isMusicSoundOn);
    EXPECT_FALSE(saved.settingValues.iseffectSoundOn);
    Frames(2);
    EXPECT_FALSE(Music().IsPlaying()) << "the next level starts silent";
}

TEST_F(SettingsScreen, BadStoredValuesShowTheirDefaultsWithOneErrorLineEach) {
    const std::string path = Rt().Settings().Path();
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::trunc)
        << R"({"SettingsVolume": 250, "SettingsQuality": 7, "SettingsFullScreen": -3,)"
        << R"( "KeyWeld": 41, "KeyPaint": 9999, "KeyArmBaseLeft": 20})";
    Restart();
    Load(fe::kMenuScene);
    for (int round = 0; round < 2; ++round) {
        Tap(st::kMenuButton);
        EXPECT_EQ(Control<engine::TextLabel>(In(st::kVolumeText)).text, "100%");
        EXPECT_TRUE(Control<engine::Button>(In(st::kQualityAuto)).outline);
        EXPECT_EQ(Label(st::kFullScreen), "OFF");
        Tap(In(st::kKeysTab));
        EXPECT_EQ(Label("Keys/KeyWeld"), "WELD: SPACE") << "Escape is no binding";
        EXPECT_EQ(Label("Keys/KeyPaint"), "PAINT: P");
        EXPECT_EQ(Label("Keys/KeyArmBaseLeft"), "ARM BASE LEFT: Q") << "a good value is kept";
        Tap(In(st::kBack));
    }
    for (const char* key :
         {"SettingsVolume", "SettingsQuality", "SettingsFullScreen", "KeyWeld", "KeyPaint"}) {
        EXPECT_EQ(Errors(std::string("\"") + key + "\" holds"), 1) << key;
    }
    EXPECT_EQ(Errors(), 5);
}

TEST_F(SettingsScreen, TheCommittedScriptTurnsTheMenuMusicOffHeadless) {
    frontend::HeadlessOptions o;
    o.scene = fe::kMenuScene;
    o.frames = 120;
    o.inputPath = std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/settings_music_off.txt";
    o.dataDir = dataDir + "/script";
    o.dumpPath = o.dataDir + "/dump.json";
    std::ostringstream out;
    ASSERT_EQ(frontend::RunHeadless(o, content::RegisterBuildOrder, out), 0) << out.str();
    const std::string save = game::DataManager::SavePathIn(o.dataDir);
    const game::SaveReadResult r = game::ReadSaveFile(save);
    ASSERT_EQ(r.status, game::SaveReadStatus::Loaded) << r.error;
    EXPECT_FALSE(r.data.settingValues.isMusicSoundOn);
    EXPECT_TRUE(r.data.settingValues.iseffectSoundOn);
    std::ifstream dump(o.dumpPath);
    const std::string text((std::istreambuf_iterator<char>(dump)),
                           std::istreambuf_iterator<char>());
    EXPECT_EQ(text.find("not reached"), std::string::npos) << "every click reached its button";

    // The class library's own serializer reads the file the game wrote, flags and all.
    std::string whyNot;
    const std::optional<test::ReferenceProgram> reference = test::ReferenceProgram::Build(
        NRBF_REFERENCE_SOURCE, NRBF_REFERENCE_CACHE, CARFACTORY_GAME_LIBRARY_NAME, whyNot);
    if (!reference) GTEST_SKIP() << "reference serializer unavailable: " << whyNot;
    const test::ProcessResult read = reference->Run({"dump", save});
    ASSERT_EQ(read.exitCode, 0) << read.err;
    EXPECT_NE(read.out.find("isMusicSoundOn 0\niseffectSoundOn 1\n"), std::string::npos)
        << read.out;
    EXPECT_NE(read.out.find("unlockedLevels 1\n"), std::string::npos) << read.out;
}

}  // namespace
