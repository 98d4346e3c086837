#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/WeldingStationScene.h"
#include "engine/input/VirtualInput.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

class Autoplay : public testing_support::SceneFixture {
protected:
    // Frames until every weld point is done, or -1 when `limit` frames were not enough.
    int WeldEverything(bot::Autoplay& player, int limit) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = 0;
        Rt().LoadSceneNow(content::welding::kScene);
        return PlayUntilWelded(player, limit);
    }
    int PlayUntilWelded(bot::Autoplay& player, int limit) {
        for (int frame = 1; frame <= limit; ++frame) {
            player.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
            bool waiting = false;
            for (auto* w : Rt().FindComponents<game::WeldingParts>())
                waiting |= w->IsActiveAndEnabled();
            if (!waiting) return frame;
        }
        return -1;
    }
};

TEST_F(Autoplay, TheBotWeldsEveryPointOfTheStationWithTheControlsAlone) {
    bot::Autoplay player;
    const int frames = WeldEverything(player, 60 * 60);
    ASSERT_GT(frames, 0) << "the bot did not finish the station in a minute of play";
    player.BeforeFrame(Rt());  // it sees the last point go and lets go of the button
    Rt().Frame(1.0f / 60.0f);
    EXPECT_EQ(player.WeldsSeen(), 3);
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
    EXPECT_EQ(Infos("weld point 3 of 3 finished"), 1);
    EXPECT_EQ(Errors(), 0);
    // It looked the scene over once, not once a frame.
    EXPECT_EQ(player.Binds(), 1u);

    // The same play again takes the same frames.
    Restart();
    bot::Autoplay again;
    EXPECT_EQ(WeldEverything(again, 60 * 60), frames);

    // A scene loaded again is looked over again, and played again by the same bot.
    game::MainMenu::selectedLevelIndex = 0;
    Rt().LoadSceneNow(content::welding::kScene);
    EXPECT_EQ(PlayUntilWelded(again, 60 * 60), frames);
    EXPECT_EQ(again.Binds(), 2u);
}

TEST_F(Autoplay, TheBotLeavesAScreenWithoutMachinesAlone) {
    content::RegisterBuildOrder(Rt());
    game::MainMenu::selectedLevelIndex = 5;
    Rt().LoadSceneNow("GamePlay");
    bot::Autoplay player;
    for (int i = 0; i < 120; ++i) {
        player.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
    }
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
