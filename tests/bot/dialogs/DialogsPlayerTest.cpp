/*
 * Lets the bot play real scenes and checks which dialog buttons it clicked, in order, and the
 * state this leaves behind. One test plays a level through to the next from two starting scenes;
 * the other opens a dialog itself and expects the bot to answer it. Both restart the fixture for
 * each case, so progress from one does not reach the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bot/Autoplay.h"
#include "bot/DialogsPlayer.h"
#include "content/BuildOrder.h"
#include "content/LevelDialogs.h"
#include "content/WeldingStationScene.h"
#include "engine/storage/StoredSettings.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/DataManager.h"
#include "tests/support/SceneFixture.h"

namespace {

class DialogsPlayer : public testing_support::SceneFixture {
protected:
    void Play(bot::Autoplay& player, const char* scene, int level, int frames) {
        content::RegisterBuildOrder(Rt());
        // Set before the load, so the scene starts with the level already chosen.
        game::MainMenu::selectedLevelIndex = level;
        // A failed load leaves only this helper; the calling test carries on to its own checks.
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
        for (int f = 0; f < frames; ++f) {
            player.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
        }
    }
};

TEST_F(DialogsPlayer, WeldsAndAnswersTheDialogsOnToTheNextLevel) {
    struct Case {
        const char* scene;
        int frames;
    };
    // At 60 frames a second these are 40 s and 20 s of play, which must cover the welding and all
    // three dialogs.
    const Case cases[] = {{"GamePlay", 2400}, {content::welding::kScene, 1200}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scene);
        Restart();
        bot::Autoplay player;
        Play(player, c.scene, 0, c.frames);
        const std::vector<std::string> want = {"CONTINUE", "LATER", "NEXT"};
        // Compares the whole list, so an extra, repeated or misordered click fails too.
        EXPECT_EQ(player.Dialogs().Clicked(), want);
        EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
        EXPECT_EQ(game::GamePlayManager::Instance()->levelIndex, 1);
        EXPECT_EQ(game::DataManager::Instance()->Load()->unlockedLevels, 2);
        EXPECT_EQ(Rt().Settings().GetInt("Rateus"), 0);
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(DialogsPlayer, AnswersWhateverDialogShowsByItsLabels) {
    struct Case {
        const char* open;  // a button that opens a dialog
        std::vector<std::string> clicks;
    };
    const Case cases[] = {
        {content::dialogs::kPauseButton, {"RESUME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.open);
        Restart();
        bot::Autoplay player;
        Play(player, "GamePlay", 3, 2);
        ASSERT_EQ(engine::UiEvents::Click(Rt(), c.open), engine::UiResult::Done);
        for (int f = 0; f < 60; ++f) {
            player.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
        }
        EXPECT_EQ(player.Dialogs().Clicked(), c.clicks);
        // The clock must run at full speed again, not just the dialog be answered.
        EXPECT_EQ(Rt().TimeScale(), 1.0f);
    }
}

}  // namespace
