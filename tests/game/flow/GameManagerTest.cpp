/*
 * Drives a level's dialogs through a reduced gameplay scene: pause, game over, level complete,
 * rating, revive and loading. BuildDialogScene wires buttons to the manager's methods, Open sets
 * the static selected level and loads that scene, and the tests click by path and step frames.
 * They then check which panel is up, the time scale and the saved record. Timing is the delicate
 * part: the appreciation wait follows game time and halts while the scale is 0, but the revive
 * offer follows real time. Tests with a table restart the runtime for each row.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/platform/Platform.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "game/flow/GameManager.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/StoredSettingsKeys.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Listener;
using engine::SceneObject;
using engine::UiEvents;
using engine::UiResult;
using game::GameManager;

constexpr float kFrame = 1.0f / 60.0f;

// Keeps every value a slider takes, also in the frame its scene goes away.
class ValueLog : public engine::Component {
public:
    // Belongs to the test, which keeps it alive beyond the scene. It must be set before the slider
    // changes, because Seen does not check it for null.
    std::vector<float>* values = nullptr;
    void Seen(float v) { values->push_back(v); }
};

// A gameplay scene reduced to the dialog manager: every dialog an inactive panel with the
// buttons a player would press, wired as the real scene wires them.
void BuildDialogScene(engine::Runtime& rt, int unlockedLevels) {
    rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels =
        unlockedLevels;
    SceneObject& canvas = rt.CreateObject("Canvas");
    canvas.AddComponent<engine::PanelGroup>();
    auto& gm = rt.CreateObject("GameManager").AddComponent<GameManager>();
    // Places the panel under the canvas, so "Pause" is found as "Canvas/Pause", and gives back its
    // address for the manager's field.
    auto dialog = [&](const char* name) {
        SceneObject& o = rt.CreateObject(name, &canvas);
        o.SetActive(false);
        return &o;
    };
    // Gives back the object that carries the button, not the button itself, because nextButton
    // refers to the object. The other calls drop the result.
    auto button = [&](SceneObject& parent, const char* name, const Listener<>& listener) {
        auto& b = rt.CreateObject(name, &parent).AddComponent<engine::Button>();
        b.onClick.Add(listener);
        return &b.Owner();
    };
    gm.pauseDialog = dialog("Pause");
    gm.gameOverDialog = dialog("GameOver");
    gm.levelCompleteDialog = dialog("LevelComplete");
    gm.rateUsDialog = dialog("RateUs");
    gm.loading = dialog("Loading");
    gm.revivePanel = dialog("Revive");
    gm.appreciationDialog = dialog("Appreciation");
    // Must come after gm.loading is set, since that panel becomes the slider's parent.
    rt.CreateObject("Progress", gm.loading.Get()).AddComponent<engine::Slider>();

    button(canvas, "PauseButton", {&gm, &GameManager::PauseButton});
    // Goes straight to the level-complete dialog, without the appreciation and rating waits, for
    // tests that need only its result.
    button(canvas, "CompleteNow", {&gm, &GameManager::ShowLevelCompleteDialog});
    button(*gm.pauseDialog, "Resume", {&gm, &GameManager::Resume});
    button(*gm.pauseDialog, "Home", {&gm, &GameManager::HomeButton});
    button(*gm.appreciationDialog, "Continue", {&gm, &GameManager::LevelComplete});
    button(*gm.rateUsDialog, "Yes",
           Listener<>::WithArgument(&gm, &GameManager::RateUSYesClick,
                                    std::string("store://details?id=io.carfactory.game")));
    button(*gm.rateUsDialog, "No", {&gm, &GameManager::RateUSNoButton});
    gm.nextButton = button(*gm.levelCompleteDialog, "Next", {&gm, &GameManager::Next});
    button(*gm.levelCompleteDialog, "Restart", {&gm, &GameManager::Restart});
}

class GameManagerTest : public testing_support::SceneFixture {
protected:
    void Open(int selectedLevel, int unlockedLevels) {
        // The index is static and keeps its value from one load to the next, so each Open sets it
        // and no row inherits the level of the row before.
        game::MainMenu::selectedLevelIndex = selectedLevel;
        // The count is copied because the builder runs again whenever GamePlay is loaded, as it is
        // after Next, when Open has long returned.
        Rt().RegisterScene("GamePlay", [unlockedLevels](engine::Runtime& rt) {
            BuildDialogScene(rt, unlockedLevels);
        });
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    }
    UiResult Click(const std::string& path) { return UiEvents::Click(Rt(), path); }
    bool Shown(const std::string& path) { return Rt().FindPath(path)->ActiveSelf(); }
    // Looks the manager up on each call, so it stays right after a reload, when a stored pointer
    // would refer to the old scene's manager.
    GameManager& Manager() { return *GameManager::Instance(); }
    // Goes through Load() and not through the manager's own copy, so that it shows what was
    // written out.
    int SavedUnlockedLevels() { return game::DataManager::Instance()->Load()->unlockedLevels; }
    // Converts to whole frames at 60 per second. The added 0.5 rounds to the nearest frame, so 1.9
    // s gives 114; plain truncation could lose a frame to float error.
    void Seconds(float s) { Frames(static_cast<int>(s * 60.0f + 0.5f)); }
};

TEST_F(GameManagerTest, UnlockRuleRaisesOnlyTheHighestUnlockedLevelUpToIndexNine) {
    struct Case {
        int selected;
        int unlocked;
        int after;
    };
    // A completion adds one only if the selected level is the highest open one, selected + 1 ==
    // unlocked, and its index is at most 9. So 9 with 10 gives 11, but 10 with 11 stays at 11. A
    // replayed level (2 with 5) changes nothing, nor does one beyond the open levels (3 with 2).
    const Case cases[] = {
        {0, 1, 2},
        {2, 3, 4},
        {2, 5, 5},
        {6, 7, 8},
        {9, 10, 11},
        {10, 11, 11},
        {11, 12, 12},
        {3, 2, 2},
        // No level chosen yet reads as one below the first: the rule opens level 1.
        {-1, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("selected " + std::to_string(c.selected) + ", unlocked " +
                     std::to_string(c.unlocked));
        Restart();
        // Removes the record saved by the row before, so that each row begins with its own count.
        std::filesystem::remove(game::DataManager::SavePathIn(dataDir));
        Open(c.selected, c.unlocked);
        // Two completions in a row: the second no longer meets the rule.
        ASSERT_EQ(Click("Canvas/CompleteNow"), UiResult::Done);
        // For selected 0 and unlocked 1, the first click gives 2. The second then compares 0 + 1
        // with 2 and leaves the count alone.
        ASSERT_EQ(Click("Canvas/CompleteNow"), UiResult::Done);
        EXPECT_EQ(Manager().Data().unlockedLevels, c.after);
        EXPECT_EQ(SavedUnlockedLevels(), c.after);
        EXPECT_TRUE(Shown("Canvas/LevelComplete"));
    }
}

TEST_F(GameManagerTest, RateUsDialogOnlyUntilThePlayerAccepts) {
    struct Case {
        int storedFlag;
        const char* answer;  // null: the dialog must not appear
        int flagAfter;
        std::size_t addressesOpened;
    };
    // The stored flag decides whether the dialog appears, and only Yes sets it. After No it is
    // still 0, and with 1 stored nothing is asked and no address is opened.
    const Case cases[] = {
        {0, "Canvas/RateUs/No", 0, 0},
        {0, "Canvas/RateUs/Yes", 1, 1},
        {1, nullptr, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.storedFlag) + (c.answer ? c.answer : " no dialog"));
        Restart();
        // Stored before the scene is loaded, so the manager finds the flag whenever it first reads
        // it.
        Rt().Settings().SetInt(game::StoredSettingsKeys::kRateus, c.storedFlag);
        Open(0, 1);
        Manager().ShowAppreciationDialog();
        // Just short of the 2 s wait; the 0.2 s below carries it past the mark, to 2.1 s.
        Seconds(1.9f);
        EXPECT_FALSE(Shown("Canvas/Appreciation"));
        Seconds(0.2f);
        ASSERT_EQ(Click("Canvas/Appreciation/Continue"), UiResult::Done);
        // A second wait, of 1.5 s, runs from the click on Continue. At 1.4 s neither panel may be
        // up, and at 1.6 s one of them must be.
        Seconds(1.4f);
        EXPECT_FALSE(Shown("Canvas/RateUs"));
        EXPECT_FALSE(Shown("Canvas/LevelComplete"));
        Seconds(0.2f);
        EXPECT_EQ(Shown("Canvas/RateUs"), c.answer != nullptr);
        if (c.answer != nullptr) {
            EXPECT_FALSE(Shown("Canvas/LevelComplete"));
            // Either answer must bring up the level-complete panel at once, with no frame in
            // between.
            ASSERT_EQ(Click(c.answer), UiResult::Done);
        }
        EXPECT_TRUE(Shown("Canvas/LevelComplete"));
        // Time still runs when the panel appears and stops only later, within the next 1.1 s.
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
        Seconds(1.1f);
        EXPECT_EQ(Rt().TimeScale(), 0.0f);
        EXPECT_EQ(Rt().Settings().GetInt(game::StoredSettingsKeys::kRateus), c.flagAfter);
        EXPECT_EQ(Rt().GetPlatform().OpenedAddresses().size(), c.addressesOpened);
        EXPECT_EQ(SavedUnlockedLevels(), 2);
    }
}

TEST_F(GameManagerTest, PauseHoldsTheAppreciationWaitUntilResumed) {
    Open(0, 1);
    Manager().ShowAppreciationDialog();
    Seconds(1.0f);
    ASSERT_EQ(Click("Canvas/PauseButton"), UiResult::Done);
    EXPECT_TRUE(Shown("Canvas/Pause"));
    EXPECT_TRUE(Manager().isPaused);
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    // Half of the 2 s wait has passed, and these 10 s at scale 0 add nothing to it. After Resume,
    // 0.9 s makes 1.9 s, still too short, and 0.2 s more makes 2.1 s.
    Seconds(10.0f);
    EXPECT_FALSE(Shown("Canvas/Appreciation"));
    ASSERT_EQ(Click("Canvas/Pause/Resume"), UiResult::Done);
    EXPECT_FALSE(Shown("Canvas/Pause"));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    Seconds(0.9f);
    EXPECT_FALSE(Shown("Canvas/Appreciation"));
    Seconds(0.2f);
    EXPECT_TRUE(Shown("Canvas/Appreciation"));
}

TEST_F(GameManagerTest, ReviveOfferWaitsRealTimeWhileGameTimeIsStopped) {
    struct Case {
        const char* platform;
        bool gameOverAfter;
    };
    const Case cases[] = {{"Linux", false}, {"WindowsEditor", false}, {"Android", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.platform);
        Restart();
        // Set before the scene is built, so the manager cannot have seen another platform.
        Rt().GetPlatform().SetPlatformId(c.platform);
        Open(0, 1);
        ASSERT_EQ(Click("Canvas/PauseButton"), UiResult::Done);
        // Game time is already stopped by the pause, so a routine that waited on it would never
        // show the offer.
        Manager().StartRoutine(Manager().ReviveCoroutine());
        Seconds(1.9f);
        EXPECT_FALSE(Shown("Canvas/Revive"));
        Seconds(0.2f);
        EXPECT_TRUE(Shown("Canvas/Revive"));
        // The game-over routine resumes game time for its own 0.2 s wait, then stops it.
        Seconds(0.3f);
        // By now 2.4 s have passed, enough for the 2 s offer and the 0.2 s game-over wait. The
        // scale is 0 in every row, but for two reasons: on Android it was stopped again, elsewhere
        // the pause was never lifted.
        EXPECT_EQ(Shown("Canvas/GameOver"), c.gameOverAfter);
        EXPECT_EQ(Rt().TimeScale(), 0.0f);
    }
}

TEST_F(GameManagerTest, NextFromIndexFourLoadsIndexFiveBehindAFullProgressBar) {
    Open(4, 5);
    ASSERT_EQ(Click("Canvas/CompleteNow"), UiResult::Done);
    // The pause leaves time at 0, so the scale of 1 checked below shows that Next sets time
    // running.
    ASSERT_EQ(Click("Canvas/PauseButton"), UiResult::Done);
    ASSERT_EQ(Click("Canvas/LevelComplete/Next"), UiResult::Done);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 5);
    EXPECT_TRUE(Shown("Canvas/Loading"));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);

    // The old manager and the new one are told apart by their handles: the new one may well be
    // made at the address the old one had.
    const engine::Ref<GameManager> first(&Manager());
    auto replaced = [&first] {
        // A moment with no manager at all does not count as replaced: the old one must be gone and
        // another must be in its place. The scene name cannot tell this, since GamePlay loads
        // itself.
        return !first && GameManager::instance && !(GameManager::instance == first);
    };
    SceneObject& progress = *Rt().FindPath("Canvas/Loading/Progress");
    std::vector<float> shown;
    // Added after the click on Next, so it records the slider from the following frame on. The
    // slider belongs to the old scene, while `shown` outlives it.
    auto& log = progress.AddComponent<ValueLog>();
    log.values = &shown;
    progress.GetComponent<engine::Slider>()->onValueChanged.Add({&log, &ValueLog::Seen});
    for (int i = 0; i < 20 && !replaced(); ++i) Frames(1);
    ASSERT_TRUE(replaced());
    // The path now leads to the new scene's panel, which is built hidden, and no longer to the one
    // shown above.
    EXPECT_FALSE(Shown("Canvas/Loading"));
    ASSERT_GE(shown.size(), 3u);
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
    EXPECT_FLOAT_EQ(shown.back(), 1.0f);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
    // Level 4 with 5 open met the unlock rule when CompleteNow was clicked, hence 6.
    EXPECT_EQ(SavedUnlockedLevels(), 6);
}

TEST_F(GameManagerTest, HomeWhilePausedResumesTimeAndStaysWhenTheMenuIsMissing) {
    Open(0, 1);
    ASSERT_EQ(Click("Canvas/PauseButton"), UiResult::Done);
    ASSERT_EQ(Click("Canvas/Pause/Home"), UiResult::Done);
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    EXPECT_TRUE(Shown("Canvas/Loading"));
    // Open registers only GamePlay, so the load of the menu is refused with one error. The ten
    // frames below show that the scene is not left later either.
    EXPECT_EQ(Errors("\"MainMenu\" is not in the build order"), 1);
    Frames(10);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
}

TEST_F(GameManagerTest, TheLastLevelHidesTheNextButtonAtOnce) {
    struct Case {
        int selected;
        bool nextShown;
    };
    const Case cases[] = {{5, true}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.selected);
        Restart();
        // One more than the selected index makes it the highest open level, as when a player
        // finishes it for the first time.
        Open(c.selected, c.selected + 1);
        Manager().ShowAppreciationDialog();
        Seconds(2.1f);
        ASSERT_EQ(Click("Canvas/Appreciation/Continue"), UiResult::Done);
        EXPECT_TRUE(Manager().isGameOver);
        // Reads the button's own flag. Its panel is still hidden at this point, so the answer says
        // only whether Next itself was switched off.
        EXPECT_EQ(Shown("Canvas/LevelComplete/Next"), c.nextShown);
        EXPECT_FALSE(Shown("Canvas/RateUs"));  // still 1.5 s away
    }
}

TEST_F(GameManagerTest, GameOverStartedWhilePausedStillCompletesAndPausesAgain) {
    Open(0, 1);
    ASSERT_EQ(Click("Canvas/PauseButton"), UiResult::Done);
    // Two calls run two routines: the dialog shows, and time stops, twice.
    Manager().GameOver();
    Manager().GameOver();
    // Time must run again at once, because the 0.2 s wait before the dialog counts game time and
    // the pause would hold it up forever.
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    Seconds(0.1f);
    EXPECT_FALSE(Shown("Canvas/GameOver"));
    // Brings the total to 0.25 s, past the 0.2 s wait that 0.1 s fell short of.
    Seconds(0.15f);
    EXPECT_TRUE(Shown("Canvas/GameOver"));
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    EXPECT_TRUE(Manager().isGameOver);

    Manager().DoRevive();
    EXPECT_FALSE(Manager().isGameOver);
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    EXPECT_EQ(Infos("Revived"), 1);
    Manager().DontRevive();
    // DoRevive had set time running, so the 0 found after this wait comes from DontRevive and is
    // not left from the game over.
    Seconds(0.25f);
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
}

}  // namespace
