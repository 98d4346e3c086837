/*
 * Runs the consent screen, the level menu and the splash as scenes built in code, with frames
 * stepped by hand. FrontEnd registers the scenes, Open loads one and runs its first frame, and the
 * tests then click buttons by path. They read back panels, stored settings, the static selected
 * level and the name of the active scene. Slider values are written into the fixture, so they can
 * still be checked after the scene that held the slider has been replaced.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/input/VirtualInput.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "game/flow/MainMenu.h"
#include "game/flow/Splash.h"
#include "game/flow/UserConsentManager.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/StoredSettingsKeys.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::UiEvents;
using engine::UiResult;
namespace keys = game::StoredSettingsKeys;

// Waits are counted in frames at 60 per second: 5 * 60 = 300.
constexpr int kFiveSeconds = 300;

// Keeps every value a slider takes.
class ValueLog : public engine::Component {
public:
    // Not owned. It must be set before the slider first changes, because Seen uses it without a
    // null check.
    std::vector<float>* values = nullptr;
    void Seen(float v) { values->push_back(v); }
};

// A consent screen as the scenes build it: background, terms panel with yes and no, privacy
// button, loading screen.
game::UserConsentManager& BuildConsent(engine::Runtime& rt) {
    auto& consent = rt.CreateObject("Consent").AddComponent<game::UserConsentManager>();
    consent.Background = &rt.CreateObject("Background");
    // The panel starts hidden, so a test that finds it shown knows that the consent code opened
    // it.
    SceneObject& terms = rt.CreateObject("Terms");
    terms.SetActive(false);
    consent.TermsPanel = &terms;
    rt.CreateObject("Yes", &terms)
        .AddComponent<engine::Button>()
        .onClick.Add({&consent, &game::UserConsentManager::OnClickYes});
    rt.CreateObject("No", &terms)
        .AddComponent<engine::Button>()
        .onClick.Add({&consent, &game::UserConsentManager::OnClickNo});
    // Background is left visible while the privacy button starts hidden, so the later-scene test
    // can see both of them change.
    consent.PrivacyButton = &rt.CreateObject("Privacy");
    consent.PrivacyButton->SetActive(false);
    consent.LoadingScreen = &rt.CreateObject("Loading");
    consent.LoadingScreen->SetActive(false);
    return consent;
}

class FrontEnd : public testing_support::SceneFixture {
protected:
    // The build order: the consent scene, then a second consent screen (a later scene), then
    // the menu, then the scenes the menu loads.
    void Register(int unlockedLevels = 1, int levelButtons = 7) {
        // First and Later share one builder, so a difference in their behaviour comes from their
        // place in the order and not from their content.
        Rt().RegisterScene("First", [](engine::Runtime& rt) { BuildConsent(rt); });
        Rt().RegisterScene("Later", [](engine::Runtime& rt) { BuildConsent(rt); });
        // The counts are copied because the builder runs when the scene is loaded, after Register
        // has returned. `this` is needed so that the build can store the new menu in the fixture.
        Rt().RegisterScene("MainMenu", [=, this](engine::Runtime& rt) {
            BuildMenu(rt, unlockedLevels, levelButtons);
        });
        for (const char* name : {"GamePlay", "GamePlay_MyScene"}) {
            Rt().RegisterScene(name, [](engine::Runtime&) {});
        }
    }

    void BuildMenu(engine::Runtime& rt, int unlockedLevels, int levelButtons) {
        rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels =
            unlockedLevels;
        menu = &rt.CreateObject("Menu").AddComponent<game::MainMenu>();
        menu->levelSlectionPanel = &rt.CreateObject("LevelPanel");
        menu->levelSlectionPanel->SetActive(false);
        menu->exitDialog = &rt.CreateObject("Exit");
        menu->exitDialog->SetActive(false);
        menu->loading = &rt.CreateObject("Loading");
        auto& slider = rt.CreateObject("Progress", menu->loading.Get()).AddComponent<engine::Slider>();
        auto& log = menu->loading->AddComponent<ValueLog>();
        log.values = &progress;
        slider.onValueChanged.Add({&log, &ValueLog::Seen});
        menu->loading->SetActive(false);
        menu->levelobjectIveText = &rt.CreateObject("Objective").AddComponent<engine::TextLabel>();
        auto texts = std::make_shared<game::ObjectiveStringScriptable>();
        // Eight texts for seven buttons: 0 to 6 belong to the levels, and the last, "text 7", is
        // shown while the level is negative.
        for (int i = 0; i < 8; ++i) texts->levelObjectives.push_back("text " + std::to_string(i));
        menu->levelObjectives = texts;
        for (int n = 0; n < levelButtons; ++n) {
            auto& b = rt.CreateObject("Level" + std::to_string(n)).AddComponent<engine::Button>();
            // Every button starts locked, with an active lock icon, so an unlocked one can only be
            // the menu's work. The icon must be the first child, since MenuLocks reads Child(0).
            b.interactable = false;
            rt.CreateObject("Lock", &b.Owner());
            // Binds the loop's number to the button, so a click on Level3 calls Setlevel(3).
            b.onClick.Add(engine::Listener<>::WithArgument(menu, &game::MainMenu::Setlevel, n));
            menu->levelButton.emplace_back(&b);
        }
        rt.CreateObject("Select")
            .AddComponent<engine::Button>()
            .onClick.Add({menu, &game::MainMenu::LevelSelectionSelectbutton});
    }

    void Open(const char* scene) {
        // A failed load ends Open but not the calling test, since ASSERT leaves only the current
        // function. The frame that follows lets the scene do its first-frame work before anything
        // is checked.
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
        Frames(1);
    }
    // The path must name an existing object, because the result of FindPath is used without a null
    // check.
    bool Shown(const char* path) { return Rt().FindPath(path)->ActiveSelf(); }
    std::string Outlines() {
        std::string s;
        for (const auto& b : menu->levelButton) s += b->outline ? '1' : '0';
        return s;
    }
    // Frames until the active scene changes, or -1 past `limit`.
    int FramesUntilLeft(int limit) {
        // The count starts at 1, so a change in the first frame returns 1 and a result of 0 never
        // occurs. Only the name is compared: a scene that reloads itself is not seen as left.
        const std::string start = Rt().ActiveSceneName();
        for (int f = 1; f <= limit; ++f) {
            Frames(1);
            if (Rt().ActiveSceneName() != start) return f;
        }
        return -1;
    }

    // Null until the menu scene is first built, then replaced by each new build. It is not cleared
    // when that scene goes, so read it only while the menu is the active scene.
    game::MainMenu* menu = nullptr;
    std::vector<float> progress;
};

// One button of the terms panel, the integer it must store and the word that both log lines must
// end their message with.
struct Answer {
    const char* button;
    int consent;
    const char* line;
};

class ConsentFirstStart : public FrontEnd, public testing::WithParamInterface<Answer> {};

TEST_P(ConsentFirstStart, StoresTheAnswerAndLoadsTheNextScene5SecondsLater) {
    const Answer a = GetParam();
    Register();
    Open("First");
    EXPECT_TRUE(Shown("Terms"));
    ASSERT_EQ(UiEvents::Click(Rt(), std::string("Terms/") + a.button), UiResult::Done);
    // The default of -1 tells a stored No, which is 0, apart from an answer that was never
    // written.
    EXPECT_EQ(Rt().Settings().GetInt(keys::kUserConsent, -1), a.consent);
    EXPECT_EQ(Rt().Settings().GetInt(keys::kTermsShown, -1), 1);
    EXPECT_EQ(Infos(std::string("***** Setting User Consent For Consoli: ") + a.line + " *****"),
              1);
    EXPECT_FALSE(Shown("Terms"));
    // The limit is twice the expected wait, so a late change is measured instead of being cut off.
    // Results from 298 to 302 frames pass.
    const int frames = FramesUntilLeft(2 * kFiveSeconds);
    EXPECT_NEAR(frames, kFiveSeconds, 2);
    EXPECT_EQ(Rt().ActiveSceneName(), "Later");

    // The next start skips the panel, logs the stored answer and moves on 5 s after start.
    Restart();
    // The line logged by the first start also contains "Consoli: " and the answer, so a new
    // capture begins before the second start's line is counted. The scenes are registered again as
    // well.
    engine::Log::StartCapture();
    Register();
    Open("First");
    EXPECT_FALSE(Shown("Terms"));
    EXPECT_EQ(Infos(std::string("Consoli: ") + a.line), 1);
    EXPECT_NEAR(FramesUntilLeft(2 * kFiveSeconds), kFiveSeconds, 2);
}

INSTANTIATE_TEST_SUITE_P(Answers, ConsentFirstStart,
                         testing::Values(Answer{"Yes", 1, "True"}, Answer{"No", 0, "False"}));

TEST_F(FrontEnd, ConsentInALaterSceneShowsThePrivacyButtonAndAnAnswerLoadsNothing) {
    Register();
    Open("Later");
    EXPECT_FALSE(Shown("Background"));
    EXPECT_TRUE(Shown("Privacy"));
    EXPECT_FALSE(Shown("Terms"));
    Rt().FindPath("Terms")->SetActive(true);  // the privacy button brings the panel back
    ASSERT_EQ(UiEvents::Click(Rt(), "Terms/No"), UiResult::Done);
    EXPECT_EQ(Rt().Settings().GetInt(keys::kUserConsent, -1), 0);
    EXPECT_EQ(Rt().Settings().GetInt(keys::kTermsShown, -1), 1);
    EXPECT_FALSE(Shown("Terms"));
    // Here -1 is the wanted result: 900 frames, three times the wait of the first scene, pass
    // without a change of scene.
    EXPECT_EQ(FramesUntilLeft(3 * kFiveSeconds), -1);
}

// Unlocked levels in the save file, and which of 7 buttons are playable then.
class MenuLocks : public FrontEnd, public testing::WithParamInterface<std::pair<int, const char*>> {
};

TEST_P(MenuLocks, UnlockedLevelsArePlayableWithoutLockIcons) {
    const auto [unlocked, playable] = GetParam();
    Register(unlocked);
    Open("MainMenu");
    std::string s;
    for (const auto& b : menu->levelButton) {
        const bool open = b->interactable;
        // The lock icon must be the exact opposite of the button's state, checked for each button.
        EXPECT_EQ(open, !b->Owner().Child(0).ActiveSelf());
        s += open ? '1' : '0';
    }
    EXPECT_EQ(s, playable);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, -1);
    EXPECT_EQ(menu->levelobjectIveText->text, "text 7");
}

// Counts outside the range of buttons are accepted: 12 opens all seven, and -1 opens none, like 0.
INSTANTIATE_TEST_SUITE_P(Counts, MenuLocks,
                         testing::Values(std::pair{0, "0000000"}, std::pair{3, "1110000"},
                                         std::pair{12, "1111111"}, std::pair{-1, "0000000"}));

TEST_F(FrontEnd, SelectWithNoLevelPlayableLoadsTheMission) {
    Register(0);
    Open("MainMenu");
    // The locked button refuses the click, so no level is picked when Select is pressed. That
    // leads to GamePlay_MyScene, where a picked level would lead to GamePlay.
    EXPECT_EQ(UiEvents::Click(Rt(), "Level0"), UiResult::NotInteractable);
    ASSERT_EQ(UiEvents::Click(Rt(), "Select"), UiResult::Done);
    EXPECT_TRUE(Shown("Loading"));
    EXPECT_GT(FramesUntilLeft(60), 0);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay_MyScene");
    // The slider followed the load up to 1.
    ASSERT_FALSE(progress.empty());
    // The comparison is exact: the last value must be 1 itself, not a fraction just below it.
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
}

TEST_F(FrontEnd, SetlevelLeavesOneOutlineAndShowsItsObjective) {
    Register(7);
    Open("MainMenu");
    struct Case {
        int level;
        const char* outlines;
        const char* text;
    };
    // In order: each row starts from what the one before left.
    const Case cases[] = {{2, "0010000", "text 2"},  {-1, "0010000", "text 7"},
                          {6, "0000001", "text 6"},  {9, "0000000", "text 6"},
                          {0, "1000000", "text 0"},  {-5, "1000000", "text 7"}};
    // A negative level shows the last text and leaves the outline alone, so -1 after 2 keeps
    // "0010000". A level past the end does the reverse: 9 after 6 clears the outline and keeps
    // "text 6". The index is stored as given in both cases.
    for (const Case& c : cases) {
        menu->Setlevel(c.level);
        EXPECT_EQ(Outlines(), c.outlines) << c.level;
        EXPECT_EQ(menu->levelobjectIveText->text, c.text) << c.level;
        EXPECT_EQ(game::MainMenu::selectedLevelIndex, c.level);
    }
    // Changes the text only. The selected index stays at the -5 left by the last row, and -2 falls
    // back to "text 7" just as Setlevel does for negative levels.
    menu->CurrentGamePlayObjectiveChange(3);
    EXPECT_EQ(menu->levelobjectIveText->text, "text 3");
    menu->CurrentGamePlayObjectiveChange(-2);
    EXPECT_EQ(menu->levelobjectIveText->text, "text 7");
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, -5);
}

TEST_F(FrontEnd, ReturningToTheMenuForgetsThePickedLevel) {
    Register(3);
    Open("MainMenu");
    ASSERT_EQ(UiEvents::Click(Rt(), "Level1"), UiResult::Done);
    ASSERT_EQ(UiEvents::Click(Rt(), "Select"), UiResult::Done);
    FramesUntilLeft(60);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 1);  // survives the load for the level

    // The new menu resets the static index, so the same Select button now leads to the mission and
    // not to the level scene.
    Open("MainMenu");
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, -1);
    ASSERT_EQ(UiEvents::Click(Rt(), "Select"), UiResult::Done);
    FramesUntilLeft(60);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay_MyScene");
}

TEST_F(FrontEnd, EscapeHeldKeepsTheExitDialogUpAndYesQuits) {
    Register();
    Open("MainMenu");
    EXPECT_FALSE(Shown("Exit"));
    Rt().Input().SetButton(engine::VirtualInput::kEscape, true);
    Frames(1);
    EXPECT_TRUE(Shown("Exit"));
    Rt().FindPath("Exit")->SetActive(false);  // closed while the key is still held
    Frames(1);
    EXPECT_TRUE(Shown("Exit"));
    Rt().Input().SetButton(engine::VirtualInput::kEscape, false);
    Rt().FindPath("Exit")->SetActive(false);
    // Two frames with the key up show that nothing left over from the hold opens the dialog again.
    Frames(2);
    EXPECT_FALSE(Shown("Exit"));
    EXPECT_FALSE(Rt().QuitRequested());
    menu->ExitDialogYesButton();
    EXPECT_TRUE(Rt().QuitRequested());
}

TEST_F(FrontEnd, PlayOpensTheLevelPanelWithoutAnInterstitial) {
    Register();
    Open("MainMenu");
    // Called directly, because BuildMenu wires no button to PlayButton.
    menu->PlayButton();
    EXPECT_TRUE(Shown("LevelPanel"));
}

TEST_F(FrontEnd, TheSplashWaitsTenSecondsThenLoadsItsSceneBehindItsSlider) {
    Rt().RegisterScene("Splash", [this](engine::Runtime& rt) {
        SceneObject& screen = rt.CreateObject("Screen");
        auto& slider = rt.CreateObject("Progress", &screen).AddComponent<engine::Slider>();
        auto& log = screen.AddComponent<ValueLog>();
        log.values = &progress;
        slider.onValueChanged.Add({&log, &ValueLog::Seen});
        screen.AddComponent<game::Splash>().levelName = "MainMenu";
    });
    Rt().RegisterScene("MainMenu", [](engine::Runtime&) {});
    Open("Splash");
    // Ten seconds are 600 frames, counted from after the frame that Open ran. Results from 601 to
    // 619 pass, which leaves a few frames for the load itself.
    const int frames = FramesUntilLeft(20 * 60);
    EXPECT_GT(frames, 600);
    EXPECT_LT(frames, 620);
    EXPECT_EQ(Rt().ActiveSceneName(), "MainMenu");
    // At least two values are asked for, so a slider that jumps straight to 1 fails.
    ASSERT_GE(progress.size(), 2u);
    EXPECT_EQ(progress.back(), 1.0f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
