#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/FrontEndScenes.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/HeadlessRunner.h"
#include "frontend/headless/InputScript.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"
#include "tests/support/SceneFixture.h"

namespace {

const std::string kScripts = std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/";

struct Outcome {
    std::string out;
    nlohmann::json dump;
};

class FrontEndScenes : public testing::Test {
protected:
    std::string NewDataDir(const char* name) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("carfactory-frontend-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        made_.push_back(dir);
        return dir.string();
    }
    ~FrontEndScenes() override {
        for (const auto& d : made_) std::filesystem::remove_all(d);
    }

    // Runs the game headless from build index 0, as `carfactory --headless` does; the dump
    // goes in the data folder unless `dumpPath` names another place.
    Outcome Play(const std::string& script, const std::string& dataDir, std::uint64_t frames,
                 bool autoplay = false, adsdk::Network network = adsdk::Network::House,
                 bool touch = false, const std::string& dumpPath = "") {
        frontend::HeadlessOptions o;
        o.frames = frames;
        if (!script.empty()) o.inputPath = kScripts + script;
        o.autoplay = autoplay;
        o.touch = touch;
        o.controlsHelp = controlsHelp;
        o.dataDir = dataDir;
        o.dumpPath = dumpPath.empty() ? dataDir + "/dump.json" : dumpPath;
        std::ostringstream out;
        const int code = frontend::RunHeadless(
            o,
            [&](engine::Runtime& rt) {
                content::InstallAds(rt, network, o.seed);
                content::RegisterBuildOrder(rt);
            },
            out);
        EXPECT_EQ(code, 0);
        std::ifstream in(o.dumpPath);
        return {out.str(), nlohmann::json::parse(in)};
    }

    static bool Shown(const nlohmann::json& dump, const std::string& path) {
        for (const auto& o : dump["objects"]) {
            if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
        }
        return false;
    }

    static int Lines(const nlohmann::json& dump, const std::string& needle) {
        int n = 0;
        for (const auto& line : dump["log"]) {
            n += line["text"].get<std::string>().find(needle) != std::string::npos ? 1 : 0;
        }
        return n;
    }

    /// Runs show each station's controls overlay the first time it plays, as in a window.
    bool controlsHelp = false;

private:
    std::vector<std::filesystem::path> made_;
};

TEST_F(FrontEndScenes, FirstAndLaterStartsPassTheirScenesTheSameWayEachTime) {
    nlohmann::json ends[2][2];
    for (int round = 0; round < 2; ++round) {
        const std::string dir = NewDataDir(round == 0 ? "a" : "b");
        const Outcome first = Play("first_start.txt", dir, 1300);
        EXPECT_NE(first.out.find("scene \"Consent\" at frame 0\n"
                                 "scene \"Splash\" at frame 309\n"
                                 "scene \"MainMenu\" at frame 914\n"
                                 "scene \"GamePlay\" at frame 1174\n"),
                  std::string::npos)
            << first.out;
        EXPECT_EQ(Lines(first.dump, "***** Setting User Consent For Consoli: True *****"), 1);
        EXPECT_EQ(Lines(first.dump, "not reached"), 0);

        const Outcome later = Play("later_start.txt", dir, 1300);
        EXPECT_NE(later.out.find("scene \"Consent\" at frame 0\n"
                                 "scene \"Splash\" at frame 301\n"
                                 "scene \"MainMenu\" at frame 906\n"
                                 "scene \"GamePlay_MyScene\" at frame 1174\n"),
                  std::string::npos)
            << later.out;
        EXPECT_EQ(Lines(later.dump, "Consoli: True"), 1);
        EXPECT_EQ(Lines(later.dump, "not reached"), 0);
        ends[round][0] = first.dump;
        ends[round][1] = later.dump;
    }
    EXPECT_TRUE(ends[0][0] == ends[1][0]) << "two first starts ended differently";
    EXPECT_TRUE(ends[0][1] == ends[1][1]) << "two later starts ended differently";
}

// The bot alone, from build index 0 on a fresh data folder: every level in order, each one
// unlocking the next, then the mission to its praise. With no ad ever filling it takes about
// 17 000 frames; house ads add their waits. The touch bot plays it the same way with finger
// presses on the screen alone (closing the full-screen ads through their close control), in
// about 17 200. With the controls overlay of each station's first play, both bots put it away
// as a player does (GOT IT, or a key that plays) and go on.
TEST_F(FrontEndScenes, TheBotPlaysTheWholeGameFromTheFirstStart) {
    struct Case {
        bool touch;
        adsdk::Network network;
        bool help = false;
    };
    for (const Case c : {Case{false, adsdk::Network::None}, Case{false, adsdk::Network::House},
                         Case{true, adsdk::Network::None}, Case{true, adsdk::Network::House},
                         Case{false, adsdk::Network::None, true},
                         Case{true, adsdk::Network::None, true}}) {
        const std::string name = std::string(c.touch ? "touch-" : "direct-") +
                                 adsdk::ToString(c.network) + (c.help ? "-controls" : "");
        const std::string dir = NewDataDir(name.c_str());
        controlsHelp = c.help;
        const Outcome run = Play("", dir, 20000, true, c.network, c.touch);
        SCOPED_TRACE(name);
        std::string order;
        for (std::size_t at = run.out.find("scene \""); at != std::string::npos;
             at = run.out.find("scene \"", at + 1)) {
            const std::size_t end = run.out.find('"', at + 7);
            order += run.out.substr(at + 7, end - at - 7) + " ";
        }
        EXPECT_EQ(order,
                  "Consent Splash MainMenu GamePlay GamePlay GamePlay GamePlay GamePlay GamePlay "
                  "GamePlay MainMenu GamePlay_MyScene GamePlay_MyScene ")
            << run.out;
        EXPECT_TRUE(Shown(run.dump, "Canvas/AppreciatePanel")) << run.out;
        const game::SaveReadResult saved = game::ReadSaveFile(game::DataManager::SavePathIn(dir));
        ASSERT_EQ(saved.status, game::SaveReadStatus::Loaded) << saved.error;
        EXPECT_EQ(saved.data.unlockedLevels, 8) << "every level unlocked, the last one played";
        EXPECT_EQ(Lines(run.dump, "touch bot"), 0);
        if (c.network == adsdk::Network::House) {
            EXPECT_GE(Lines(run.dump, "Ad closed: interstitial"), 1) << "closed by its control";
        }
        std::ifstream stored(dir + "/settings.json");
        const nlohmann::json settings = nlohmann::json::parse(stored, nullptr, false);
        EXPECT_EQ(settings.value("ControlsSeen", 0), c.help ? 127 : 0)
            << "each of the seven stations showed its controls once, and only when asked";
    }
}

namespace fe = content::frontend_paths;

// A first start where the save file cannot be made: the data folder's path runs through a
// regular file, which refuses it to root as well as to anyone. The menu opens the first level
// and says that progress will not be kept; the bot goes on to level 0, not to the mission.
TEST_F(FrontEndScenes, AFirstStartThatCannotSaveOpensTheFirstLevelAndSaysProgressIsNotKept) {
    const std::string dir = NewDataDir("read-only");
    std::ofstream(dir + "/a-file") << "not a folder";
    const std::string refused = dir + "/a-file/data";

    // Up to the level panel, before SELECT.
    const Outcome menu = Play("first_start.txt", refused, 1165, false, adsdk::Network::House,
                              false, dir + "/menu.json");
    EXPECT_NE(menu.out.find("scene \"MainMenu\" after 1165 frames"), std::string::npos)
        << menu.out;
    bool levelOpen = false;
    for (const auto& o : menu.dump["objects"]) {
        if (o["path"] == std::string(fe::kLevelButtonPrefix) + "0") {
            levelOpen = o["ui"]["interactable"].get<bool>();
        }
    }
    EXPECT_TRUE(levelOpen) << "level 0 is not open in the menu";
    EXPECT_TRUE(Shown(menu.dump, fe::kProgressNotice));
    EXPECT_EQ(Lines(menu.dump, "No file is Saved"), 0);
    EXPECT_EQ(Lines(menu.dump, "unreadable"), 0);

    const Outcome bot =
        Play("", refused, 2200, true, adsdk::Network::None, false, dir + "/bot.json");
    EXPECT_NE(bot.out.find("scene \"MainMenu\" at frame"), std::string::npos) << bot.out;
    EXPECT_EQ(bot.out.find("GamePlay_MyScene"), std::string::npos) << bot.out;
    EXPECT_NE(bot.out.find("scene \"GamePlay\" at frame"), std::string::npos) << bot.out;
}

// The menu scene as the game builds it, worked through the screen's hit test.
class MenuScreen : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        // The house network, as `carfactory --headless --scene MainMenu` has it: its first
        // interstitial is not in yet when PLAY is tapped, so no ad covers the menu here.
        content::InstallAds(Rt(), adsdk::Network::House, 1);
        content::RegisterBuildOrder(Rt());
        ASSERT_TRUE(Rt().LoadSceneNow(fe::kMenuScene));
        Frames(2);
    }
    engine::SceneObject& At(const std::string& path) {
        engine::SceneObject* o = Rt().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        return *o;
    }
    // A press and a release at the centre of the control at `path`, as a finger makes them.
    void Tap(const std::string& path) {
        const engine::UIControl* c = At(path).GetComponent<engine::UIControl>();
        const engine::Vec2 at = layout.RectOf(*c).Center();
        pointer.Down(Rt(), layout, 1, at);
        Frames(1);
        pointer.Up(Rt(), layout, 1, at);
        Frames(1);
    }
    void PressEscape() {
        Rt().Input().SetButton(engine::VirtualInput::kEscape, true);
        Frames(1);
        Rt().Input().SetButton(engine::VirtualInput::kEscape, false);
        Frames(1);
    }
    static bool Under(const engine::SceneObject* o, const engine::SceneObject& root) {
        for (; o != nullptr; o = o->Parent()) {
            if (o == &root) return true;
        }
        return false;
    }

    const engine::UiLayout layout{engine::UiLayout::kReferenceSize};
    engine::ScreenPointer pointer;
};

TEST_F(MenuScreen, TheExitDialogAloneTakesThePointerWhileItIsOpen) {
    const std::string level0 = std::string(fe::kLevelButtonPrefix) + "0";
    const engine::Button& levelButton = *At(level0).GetComponent<engine::Button>();
    Tap(fe::kPlayButton);
    ASSERT_TRUE(At(fe::kLevelPanel).ActiveInHierarchy());
    ASSERT_TRUE(levelButton.interactable);
    PressEscape();
    engine::SceneObject& exit = At(fe::kExitDialog);
    ASSERT_TRUE(exit.ActiveInHierarchy());

    // Wherever a finger lands, it lands on the dialog; only the banners, which the ad SDK
    // draws over the whole game, stay above it.
    const engine::SceneObject* ads = Rt().FindPath("AdOverlay");
    for (float x = 0.0f; x <= 1280.0f; x += 16.0f) {
        for (float y = 0.0f; y <= 720.0f; y += 16.0f) {
            const engine::UIControl* c = engine::ControlAt(Rt(), layout, {x, y});
            if (c != nullptr && ads != nullptr && Under(&c->Owner(), *ads)) continue;
            ASSERT_TRUE(c != nullptr && Under(&c->Owner(), exit))
                << "(" << x << ", " << y << ") reaches "
                << (c != nullptr ? c->Owner().Path() : std::string("nothing"));
        }
    }
    // Neither a tap nor a scripted click picks a level or loads one behind the dialog.
    for (const std::string& path : {level0, std::string(fe::kSelectButton)}) {
        SCOPED_TRACE(path);
        Tap(path);
        EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), path), engine::UiResult::Covered);
    }
    Frames(30);
    EXPECT_FALSE(levelButton.outline);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, -1);
    EXPECT_FALSE(At(fe::kMenuLoading).ActiveInHierarchy());
    EXPECT_EQ(Rt().ActiveSceneName(), fe::kMenuScene);

    // Closed with NO, the menu takes the pointer again.
    Tap(fe::kExitNo);
    EXPECT_FALSE(exit.ActiveInHierarchy());
    Tap(level0);
    EXPECT_TRUE(levelButton.outline);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
}

TEST_F(MenuScreen, TheCommittedScriptReachesTheMenuOnlyOnceTheExitDialogIsClosed) {
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(
        frontend::InputScript::ParseFile(kScripts + "menu_exit_dialog.txt", &script, &error))
        << error;
    const engine::Button& levelButton =
        *At(std::string(fe::kLevelButtonPrefix) + "0").GetComponent<engine::Button>();
    for (int f = 1; f <= 120; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        // Until NO closes the dialog (frame 60), the taps behind it pick nothing.
        if (f < 60) {
            EXPECT_FALSE(levelButton.outline) << "frame " << f;
        }
    }
    EXPECT_EQ(Infos("not reached: another control covers it"), 2);
    EXPECT_TRUE(levelButton.outline);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
    EXPECT_FALSE(At(fe::kExitDialog).ActiveInHierarchy());
    EXPECT_EQ(Rt().ActiveSceneName(), fe::kMenuScene);
}

TEST_F(MenuScreen, ThePlayerIsToldOnceThatProgressWillNotBeKept) {
    std::ofstream(dataDir + "/a-file") << "not a folder";
    options.dataDir = dataDir + "/a-file/data";
    Restart();
    content::RegisterBuildOrder(Rt());
    for (int visit = 1; visit <= 2; ++visit) {
        SCOPED_TRACE("visit " + std::to_string(visit));
        ASSERT_TRUE(Rt().LoadSceneNow(fe::kMenuScene));
        Frames(2);
        EXPECT_EQ(At(fe::kProgressNotice).ActiveInHierarchy(), visit == 1);
        EXPECT_TRUE(At(std::string(fe::kLevelButtonPrefix) + "0")
                        .GetComponent<engine::Button>()
                        ->interactable);
        // A notice, not a dialog: the menu takes the pointer around it. (PLAY shows the
        // interstitial, which would cover the next visit's menu.)
        if (visit == 1) {
            EXPECT_EQ(engine::UiEvents::PointerClick(Rt(), fe::kPlayButton),
                      engine::UiResult::Done);
        }
    }
    EXPECT_EQ(Errors("content error"), 0);
}

}  // namespace
