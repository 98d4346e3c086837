/*
 * Loads the real gameplay scene from the build order and checks that its content fits the game
 * code that drives it. The fixture picks level index 0 and loads the scene before each test; the
 * tests then look at the manager's references, the save file, each level's first objective and the
 * on-screen controls. The level choice is static state shared with the menu, so it has to be set
 * before the load.
 */
#include <gtest/gtest.h>

#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/persistence/DataManager.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

using game::GamePlayManager;

class GamePlayContent : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = 0;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    }
};

TEST_F(GamePlayContent, HoldsWhatTheGameplayManagerIndexes) {
    GamePlayManager* m = GamePlayManager::Instance();
    ASSERT_NE(m, nullptr);
    ASSERT_EQ(m->levelManager.size(), 7u);
    for (const auto& level : m->levelManager) {
        ASSERT_TRUE(level);
        EXPECT_FALSE(level->Owner().ActiveSelf()) << level->Owner().Path();
    }
    // The last level's first objective is entry 15, so fewer than 16 entries would put that index
    // out of range.
    EXPECT_GE(m->objective->levelObjectives.size(), 16u);
    EXPECT_GE(m->gpItems.clip.size(), 2u);
    EXPECT_TRUE(m->gpItems.otherAudioSource);
    EXPECT_TRUE(m->uiItems.objectText);
    EXPECT_TRUE(m->uiItems.roboticArmsControls);
    EXPECT_TRUE(m->uiItems.rigthJoyStick);
    EXPECT_TRUE(m->uiItems.weldingButton);
    EXPECT_TRUE(m->uiItems.canvasMap);
    EXPECT_EQ(Rt().FindComponents<game::EventManager>().size(), 1u);
}

TEST_F(GamePlayContent, TheFirstSceneKeepsTheSaveFileWithTheFirstLevelOpen) {
    game::DataManager* data = game::DataManager::Instance();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(Infos("File created"), 1);
    EXPECT_EQ(data->Load()->unlockedLevels, 1);
    // Playing the scene again keeps one keeper and leaves the file alone.
    Rt().LoadScene("GamePlay");
    // The reload is only requested above; these frames let it take place before the keepers are
    // counted.
    Frames(2);
    EXPECT_EQ(Rt().FindComponents<game::DataManager>().size(), 1u);
    EXPECT_EQ(Infos("File created"), 1);
}

TEST_F(GamePlayContent, EveryLevelStartsAndShowsItsObjective) {
    // Levels use runs of unequal length in the one objective list, so each start is looked up:
    // level index 4 begins at entry 10 and index 5 at entry 14.
    const int firstObjective[] = {0, 3, 6, 7, 10, 14, 15};
    for (int level = 0; level < 7; ++level) {
        Restart();
        // Restart gives a new runtime, which knows no scenes until the build order is registered
        // again.
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        Rt().LoadSceneNow("GamePlay");
        // Four seconds of play at 60 frames a second, so that the objective is written out in full
        // before it is compared with the whole string.
        Frames(240);
        GamePlayManager* m = GamePlayManager::Instance();
        EXPECT_EQ(m->uiItems.objectText->text,
                  m->objective->levelObjectives[firstObjective[level]]);
        EXPECT_EQ(Errors(), 0) << "level " << level;
    }
}

// The expected results tell the refusals apart: Inactive for a button whose object is switched
// off, NotInteractable for the arm panel after its toggle, Blocked for the lifter's panel.
TEST_F(GamePlayContent, TheWeldButtonAndTheControlsToggleWork) {
    Frames(1);
    // Hidden until the torch touches a weld point: lowering the first joint by 15 degrees.
    EXPECT_EQ(engine::UiEvents::Press(Rt(), content::paths::kWeldButton, true),
              engine::UiResult::Inactive);
    EXPECT_EQ(engine::UiEvents::Stick(Rt(), "Canvas/RoboticArmControls/LeftStick", {0, 1}),
              engine::UiResult::Done);
    Frames(32);
    // Centring the stick stops the joint, so the torch stays on the weld point and the button
    // stays available for the press.
    EXPECT_EQ(engine::UiEvents::Stick(Rt(), "Canvas/RoboticArmControls/LeftStick", {0, 0}),
              engine::UiResult::Done);
    // The button is pressed and not released, so Fire1 still reads as held after the next frame.
    EXPECT_EQ(engine::UiEvents::Press(Rt(), content::paths::kWeldButton, true),
              engine::UiResult::Done);
    Frames(1);
    EXPECT_TRUE(Rt().Input().GetButton("Fire1"));
    EXPECT_EQ(engine::UiEvents::Click(Rt(), content::paths::kArmControlsToggle),
              engine::UiResult::Done);
    EXPECT_FALSE(GamePlayManager::Instance()->gpVariables.robotArmControls);
    // The hidden arm panel takes no stick input.
    EXPECT_EQ(engine::UiEvents::Stick(Rt(), "Canvas/RoboticArmControls/LeftStick", {1, 0}),
              engine::UiResult::NotInteractable);
    // The lifter's panel is hidden until a level shows it.
    EXPECT_EQ(engine::UiEvents::Stick(Rt(), "Canvas/RightJoyStick/Travel", {1, 0}),
              engine::UiResult::Blocked);
}

}  // namespace
