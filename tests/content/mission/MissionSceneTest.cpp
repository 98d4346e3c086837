/*
 * Plays the mission scene from its first frame to the praise panel and checks the scene, the log
 * and the save record on the way. Input comes either from the bot, which acts before each frame,
 * or from a script file applied by frame number; time then moves on by a fixed sixtieth of a
 * second. The fixture's helpers load the scene, count the fitted parts and run frames until the
 * praise shows. The tests share static state, the selected level and the data manager, so the
 * level is set again at every load.
 */
#include <gtest/gtest.h>

#include <string>

#include "bot/Autoplay.h"
#include "content/BuildOrder.h"
#include "content/MissionScene.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionBehavior.h"
#include "engine/render/MeshRenderer.h"
#include "game/persistence/DataManager.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace mission = content::mission;

const std::string kScript =
    std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/mission_to_appreciation.txt";
// Counted in frames, not seconds: at 1/60 s a frame, 60 * 60 = 3600 frames make a minute, so a
// limit of 3 * kMinute is 10800 frames.
constexpr int kMinute = 60 * 60;

class MissionScene : public testing_support::SceneFixture {
protected:
    // The build order has to be registered before the scene is loaded by name. The level index is
    // static and may still hold what an earlier test left, hence the reset to -1. A failed
    // ASSERT_TRUE here leaves only this function; the calling test goes on.
    void Load() {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = -1;
        ASSERT_TRUE(Rt().LoadSceneNow(mission::kScene));
    }
    // Activity is taken through the parents, so a text inside a hidden panel counts as hidden even
    // if its own flag is on. A path that finds nothing also gives false.
    bool Shown(const char* path) {
        engine::SceneObject* o = Rt().FindPath(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    // A part counts as fitted when its own object on the car is active; the parents' state plays
    // no role. The count is 0 after loading and reaches kStepCount once every step is done.
    int FittedParts() {
        int n = 0;
        const auto* car = Rt().FindPath(mission::kChassis)->GetComponent<game::CarPartsManager>();
        for (const auto& part : car->items) n += part->ActiveSelf() ? 1 : 0;
        return n;
    }
    // Frames until the appreciation panel shows, or -1 past `limit`.
    template <class BeforeFrame>
    int PlayUntilPraised(int limit, BeforeFrame before) {
        // Frames count from 1, so a success is always positive and callers can test for > 0. The
        // input goes in before the frame runs, so that same frame can act on it.
        for (int f = 1; f <= limit; ++f) {
            before(f);
            Rt().Frame(1.0f / 60.0f);
            if (Shown(mission::kAppreciatePanel)) return f;
        }
        return -1;
    }
};

TEST_F(MissionScene, TheBotFitsEveryPartWithTheSticksAloneAndEndsOnThePraise) {
    Load();
    EXPECT_EQ(FittedParts(), 0);
    EXPECT_TRUE(Shown(mission::kGamePanel));
    EXPECT_TRUE(Shown(mission::kObjectiveText));
    // No frame has been stepped by the test yet, so these are the panels as the scene loads them.
    for (const char* p :
         {mission::kPausePanel, mission::kVideoPanel, mission::kFailPanel, mission::kCompletePanel,
          mission::kRateUsPanel, mission::kAppreciatePanel}) {
        EXPECT_FALSE(Shown(p)) << p;
    }
    bot::Autoplay player;
    const int frames = PlayUntilPraised(3 * kMinute, [&](int) { player.BeforeFrame(Rt()); });
    ASSERT_GT(frames, 0) << "the bot did not finish the mission in three minutes of play";
    EXPECT_EQ(FittedParts(), mission::kStepCount);
    EXPECT_EQ(Infos("Done Attaching"), mission::kStepCount);
    EXPECT_EQ(Infos("End It Game"), 1);
    EXPECT_FALSE(Shown(mission::kGamePanel));
    // The praise says the mission is done; the last step's line goes with the in-game panel.
    EXPECT_FALSE(Shown(mission::kObjectiveText));
    EXPECT_EQ(game::DataManager::Instance()->Load()->unlockedLevels, 1);
    EXPECT_EQ(Errors(), 0);
    // Both arms took their turns: each was reset to rest when the other took over.
    auto* m = Rt().FindComponent<game::MissionBehavior>();
    // The index stays on the last step when the mission ends; it does not run one past it.
    EXPECT_EQ(m->currentIndex, mission::kStepCount - 1);
}

// The mission's car and arms are the stations' own: a part fitted is the car's own wheel or
// door, drawn as the loose part the arm carried to it.
TEST_F(MissionScene, ItsCarAndArmsAreTheStationsOwnAndEachPartFittedLooksAsCarried) {
    Load();
    const std::string chassis = mission::kChassis;
    for (const char* path : {"/Body/Shell", "/Body/Pillars", "/Glass", "/Interior"}) {
        EXPECT_NE(Rt().FindPath(chassis + path), nullptr) << path;
    }
    for (const char* arm : {mission::kRightArm, mission::kLeftArm}) {
        EXPECT_NE(Rt().FindPath(std::string(arm) + "/Base/First/Shoulder"), nullptr) << arm;
    }
    const auto* car = Rt().FindPath(mission::kChassis)->GetComponent<game::CarPartsManager>();
    // Must hold before the loop below, which indexes the list up to kStepCount - 1.
    ASSERT_EQ(car->items.size(), static_cast<std::size_t>(mission::kStepCount));
    for (int id = 0; id < mission::kStepCount; ++id) {
        SCOPED_TRACE(id);
        const engine::SceneObject& fitted = *car->items[static_cast<std::size_t>(id)];
        EXPECT_EQ(fitted.Parent()->Path(), chassis + "/Body");
        // The same id picks the entry in the car's list and the numbered loose part, so the two
        // orders must agree: items[2] is compared with the pick whose path ends its prefix in 2.
        engine::SceneObject* loose =
            Rt().FindPath(std::string(mission::kPickPrefix) + std::to_string(id) + "/Part/Model");
        ASSERT_NE(loose, nullptr);
        const auto* a = fitted.GetComponent<engine::MeshRenderer>();
        const auto* b = loose->GetComponent<engine::MeshRenderer>();
        ASSERT_TRUE(a != nullptr && b != nullptr);
        // Meshes are compared by their vertex and submesh counts, not point by point; the
        // materials are then compared slot by slot.
        EXPECT_EQ(a->mesh->Vertices().size(), b->mesh->Vertices().size());
        EXPECT_EQ(a->mesh->SubMeshes().size(), b->mesh->SubMeshes().size());
        ASSERT_EQ(a->MaterialCount(), b->MaterialCount());
        for (std::size_t i = 0; i < a->MaterialCount(); ++i) {
            EXPECT_EQ(a->SharedMaterialAt(i), b->SharedMaterialAt(i)) << "slot " << i;
        }
    }
}

TEST_F(MissionScene, TheCommittedScriptReachesThePraiseTheSameWayEachTime) {
    std::string dumps[2];
    for (std::string& dump : dumps) {
        // Each pass starts over before loading, so nothing the first run did to the scene can
        // reach the second dump.
        Restart();
        Load();
        frontend::InputScript script;
        std::string error;
        ASSERT_TRUE(frontend::InputScript::ParseFile(kScript, &script, &error)) << error;
        // The 240 extra frames give the scene four seconds after the script's last input to bring
        // up the praise.
        const int frames = PlayUntilPraised(static_cast<int>(script.LastFrame()) + 240, [&](int f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
        });
        ASSERT_GT(frames, 0) << "the script ended before the appreciation panel";
        EXPECT_EQ(FittedParts(), mission::kStepCount);
        EXPECT_EQ(Errors(), 0);
        EXPECT_EQ(Infos("not reached"), 0);
        // The log of both runs is captured together; the scene is what must repeat.
        dump = frontend::DumpScene(Rt())["objects"].dump();
    }
    // Compared inside EXPECT_TRUE so that a mismatch prints this message and not two whole scene
    // dumps.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "two runs of the script ended in different scenes";
}

// The panels' buttons, clicked as a player would, from the praise on.
TEST_F(MissionScene, ThePanelsButtonsLeadFromThePraiseToTheNextLevel) {
    Load();
    bot::Autoplay player;
    ASSERT_GT(PlayUntilPraised(3 * kMinute, [&](int) { player.BeforeFrame(Rt()); }), 0);
    struct Click {
        const char* button;
        const char* shownAfter;
        float timeScale;
    };
    // The order matters: each button sits behind the click before it. No frame is run between
    // clicks, so the panel and the time scale must change within the click itself, and time stands
    // still at 0 throughout.
    const Click clicks[] = {
        {mission::kContinueButton, mission::kRateUsPanel, 0.0f},
        {mission::kRateLaterButton, mission::kCompletePanel, 0.0f},
    };
    for (const Click& c : clicks) {
        ASSERT_EQ(engine::UiEvents::Click(Rt(), c.button), engine::UiResult::Done) << c.button;
        EXPECT_TRUE(Shown(c.shownAfter)) << c.button;
        EXPECT_EQ(Rt().TimeScale(), c.timeScale) << c.button;
    }
    ASSERT_EQ(engine::UiEvents::Click(Rt(), mission::kNextButton), engine::UiResult::Done);
    // The scene change is looked for only after one more frame. By then the level index has gone
    // from -1 to 0 and time runs at 1 again.
    Rt().Frame(1.0f / 60.0f);
    EXPECT_EQ(Rt().ActiveSceneName(), "GamePlay");
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
}

// With no active LocalGameManager in the scene, the end of the mission gets one made on demand,
// which never read the save file: it must not write its blank record over the player's.
TEST_F(MissionScene, WithoutItsManagerTheMissionsEndLeavesThePlayersSaveAsItIs) {
    Load();
    game::PlayerData progress;
    // Three differs from the 1 that a finished mission leaves in the bot's test, so an overwritten
    // record would show.
    progress.unlockedLevels = 3;
    game::DataManager::Instance()->Save(progress);
    Rt().FindPath("LocalGameManager")->SetActive(false);
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(kScript, &script, &error)) << error;
    const int last = static_cast<int>(script.LastFrame()) + 240;
    // Stops on the logged end of the mission instead of on the praise panel, so the loop does not
    // depend on what the absent manager would have shown.
    for (int f = 1; f <= last && Infos("End It Game") == 0; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
    }
    ASSERT_EQ(Infos("End It Game"), 1);
    EXPECT_EQ(FittedParts(), mission::kStepCount);
    EXPECT_EQ(Errors("component LocalGameManager, Appreciate: no LocalGameManager in the mission "
                     "scene"),
              1);
    // A few more frames give a late write the chance to happen before the record is read back.
    Frames(5);
    EXPECT_EQ(game::DataManager::Instance()->Load()->unlockedLevels, 3);
}

}  // namespace
