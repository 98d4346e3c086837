/*
 * Plays missions in a scene built in code, with the test carrying each part to its drop point in
 * place of the arms. One step is open at a time; contact at its drop point completes it, and the
 * next opens after two seconds of game time. After the last step the closing panel appears and the
 * save may be updated. Open registers the scenes, loads the mission and runs one frame, so a test
 * normally starts with step 0 active. Other tests call LocalGameManager directly to check panels,
 * rating, failure and the choice of the next scene.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "engine/audio/Sound.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/platform/Platform.h"
#include "engine/storage/StoredSettings.h"
#include "engine/ui/Controls.h"
#include "game/core/EventManager.h"
#include "game/flow/AttacherPoint.h"
#include "game/flow/LocalGameManager.h"
#include "game/flow/MainMenu.h"
#include "game/flow/MissionBehavior.h"
#include "game/machines/CraneControls.h"
#include "game/machines/CustomMinimap.h"
#include "game/machines/CustomPickableObjects.h"
#include "game/machines/MouseOrbitScript.h"
#include "game/machines/RobotTriggerScript.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/StoredSettingsKeys.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;
using game::LocalGameManager;
using game::UIStates;

constexpr float kFrame = 1.0f / 60.0f;
// Frames in 2 s of game time, and a few to spare for the physics step that sees a contact.
constexpr int kTwoSeconds = 120;

// A mission reduced to what the steps touch: two one-joint arms, a chassis with its fitted
// parts and attach points, each step's part waiting on its own (a kinematic body that the test
// carries, as the tool head would), the two cameras, the objective lines and the panels.
class Mission : public testing_support::SceneFixture {
protected:
    // An arm together with its first joint, which the tests turn by hand to see whether the
    // mission puts it back.
    struct Side {
        game::CraneControls* arm = nullptr;
        SceneObject* first = nullptr;
    };

    // Each entry of rightSides makes one step, true for the right arm and false for the left.
    // beforeFirstFrame runs once the scene is built but before a frame has passed, so it can
    // change what the first frame will find.
    void Open(const std::vector<bool>& rightSides, int unlockedLevels = 0,
              std::vector<std::pair<UIStates, const char*>> panels = {},
              const std::function<void()>& beforeFirstFrame = {}) {
        // The lists are copied into the builder because they may be temporaries of the caller, and
        // the builder can run a second time: the MissionNext row with mode 2 loads this scene
        // again.
        Rt().RegisterScene("GamePlay_MyScene", [=, this](engine::Runtime& rt) {
            Build(rt, rightSides, unlockedLevels, panels);
        });
        // Empty scenes, there so that OnNext and OnBack have something to load; only their names
        // are checked.
        for (const char* name : {"MainMenu", "GamePlay", "GameTraining"}) {
            Rt().RegisterScene(name, [](engine::Runtime&) {});
        }
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay_MyScene"));
        if (beforeFirstFrame) beforeFirstFrame();
        Frames(1);
    }

    Side MakeArm(engine::Runtime& rt, const char* name) {
        Side s;
        SceneObject& root = rt.CreateObject(name);
        s.first = &rt.CreateObject("First", &root);
        // The rest angle is not zero, so a joint that was put back to rest can be told from one
        // that was merely zeroed.
        s.first->SetLocalEulerAngles({0, 0, 20});
        s.arm = &root.AddComponent<game::CraneControls>();
        s.arm->firstArm.armTransform = s.first;
        s.arm->armBase.armTransform = &rt.CreateObject("Base", &root);
        s.arm->audioSource = &root.AddComponent<engine::SoundSource>();
        // The tool head the mission needs each arm to have; far from the parts, it touches none.
        SceneObject& head = rt.CreateObject("ToolHead", s.first);
        head.AddComponent<engine::RigidBody>().SetKinematic(true);
        head.AddComponent<engine::SphereCollider>().SetTrigger(true);
        auto& tool = head.AddComponent<game::RobotTriggerScript>();
        tool.joint = &head.AddComponent<engine::PhysicsJoint>();
        return s;
    }

    void Build(engine::Runtime& rt, const std::vector<bool>& rightSides, int unlockedLevels,
               const std::vector<std::pair<UIStates, const char*>>& panels) {
        rt.CreateObject("DataManager").AddComponent<game::DataManager>().playerData.unlockedLevels =
            unlockedLevels;
        rt.CreateObject("EventManager").AddComponent<game::EventManager>();
        // The arms come before the mission, which is given pointers to them below.
        right = MakeArm(rt, "Right");
        left = MakeArm(rt, "Left");
        SceneObject& chassis = rt.CreateObject("Chassis");
        auto& car = chassis.AddComponent<game::CarPartsManager>();
        mission = &rt.CreateObject("Mission").AddComponent<game::MissionBehavior>();
        mission->craneRight = right.arm;
        mission->craneLeft = left.arm;
        mission->mouseOrbit = &rt.CreateObject("Orbit").AddComponent<game::MouseOrbitScript>();
        mission->mouseOrbit->eventTrigger =
            &rt.CreateObject("Drag").AddComponent<engine::DragSurface>();
        mission->lookAt = &rt.CreateObject("Map").AddComponent<game::CustomMinimap>();
        mission->objective = &rt.CreateObject("Objective").AddComponent<engine::TextLabel>();
        mission->txt = &rt.CreateObject("Hint").AddComponent<engine::TextLabel>();
        for (std::size_t i = 0; i < rightSides.size(); ++i) {
            const int id = static_cast<int>(i);
            const std::string n = std::to_string(i);
            SceneObject& fitted = rt.CreateObject("Fitted" + n, &chassis);
            fitted.SetActive(false);
            // Added in step order, so an entry's index equals the id that the drop point and the
            // part of that step get below.
            car.items.emplace_back(&fitted);

            SceneObject& drop = rt.CreateObject("Drop" + n, &chassis);
            // Drop points stand at x = 10, 20, 30 and so on, with each part 5 units away in z.
            // With boxes of 0.5 and 0.3 nothing touches until Deliver moves a part.
            drop.SetPosition({10.0f * static_cast<float>(i + 1), 0, 0});
            auto& volume = drop.AddComponent<engine::BoxCollider>();
            volume.SetSize({0.5f, 0.5f, 0.5f});
            // A trigger reports the contact without pushing the part away.
            volume.SetTrigger(true);
            auto& point = drop.AddComponent<game::AttacherPoint>();
            point.id = id;
            point.particleObject = &rt.CreateObject("Glow", &drop);
            drop.SetActive(false);

            SceneObject& pick = rt.CreateObject("Pick" + n);
            pick.SetPosition({10.0f * static_cast<float>(i + 1), 0, 5});
            // The part itself stays active and hangs under the pick point, so it appears as soon
            // as that point is switched on.
            parts.push_back(&MakePart(rt, pick, id));
            // Hidden like the drop point: both wait for the mission to open their step.
            pick.SetActive(false);

            game::AttacherManager step;
            step.pickPoint = &pick;
            step.dropPoint = &drop;
            step.campos = &rt.CreateObject("Cam" + n);
            // The step's number is the x position, so the map camera's place tells which step it
            // was moved for: x = 1 is step 1.
            step.campos->SetPosition({static_cast<float>(i), 9, 0});
            step.partName = "part " + n;
            step.right = rightSides[i];
            // The step is copied into the list, so from here on isActive has to be read from the
            // list's element, as Step() does.
            mission->simpleLevel.stuffsToDo.push_back(step);
        }
        manager = &rt.CreateObject("LocalGameManager").AddComponent<LocalGameManager>();
        for (const auto& [state, name] : panels) {
            SceneObject& panel = rt.CreateObject(name);
            panel.SetActive(false);  // as the scene leaves them until the first switch
            // Several entries may name the same state. Their order is kept, and the panel-switch
            // test reads them in that order.
            manager->uiData.push_back({state, &panel});
        }
    }

    SceneObject& MakePart(engine::Runtime& rt, SceneObject& parent, int id) {
        SceneObject& part = rt.CreateObject("Part", &parent);
        // Kinematic, so gravity does not pull it away from where the test puts it.
        part.AddComponent<engine::RigidBody>().SetKinematic(true);
        part.AddComponent<engine::BoxCollider>().SetSize({0.3f, 0.3f, 0.3f});
        // The drop point accepts a part only if this number matches its own.
        part.AddComponent<game::CustomPickableObjects>().id = id;
        return part;
    }

    // Carries `part` into drop point `step` and lets the physics see it.
    void Deliver(SceneObject& part, int step) {
        // Jumps the part straight into the volume. The three frames afterwards give the physics
        // time to report the contact, so the wait for the next step begins within them and tests
        // that count frames start slightly late.
        part.SetPosition(
            mission->simpleLevel.stuffsToDo[static_cast<std::size_t>(step)].dropPoint->Position());
        Frames(3);
    }

    const game::AttacherManager& Step(int i) const {
        return mission->simpleLevel.stuffsToDo[static_cast<std::size_t>(i)];
    }
    // Whether the chassis shows its own copy of the part, which is a different object from the one
    // that was carried there.
    bool Fitted(int i) { return Rt().FindPath("Chassis/Fitted" + std::to_string(i))->ActiveSelf(); }

    Side right;
    Side left;
    game::MissionBehavior* mission = nullptr;
    LocalGameManager* manager = nullptr;
    // In step order. A build appends and does not clear, so after a second load index 0 would
    // still be the first scene's part.
    std::vector<SceneObject*> parts;
};

TEST_F(Mission, StepsRunInOrderTwoSecondsApartAndEndOnTheAppreciationPanel) {
    // The Game panel is there to show that the end of the mission opens the appreciation panel and
    // no other.
    Open({true, false, true}, 0, {{UIStates::appreciate, "Praise"}, {UIStates::gpPanel, "Game"}});
    SceneObject* praise = Rt().FindPath("Praise");
    EXPECT_TRUE(Step(0).isActive);
    EXPECT_FALSE(Step(1).isActive);
    // The leading blank is part of the expected text.
    EXPECT_EQ(mission->objective->text, " Pick up part 0 and attach it to the chassis.");
    EXPECT_FALSE(mission->txt->Owner().ActiveSelf());

    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(mission->currentIndex, i);
        EXPECT_TRUE(Step(i).pickPoint->ActiveSelf());
        EXPECT_TRUE(Step(i).dropPoint->GetComponent<game::AttacherPoint>()->active);
        EXPECT_TRUE(Rt().FindPath("Chassis/Drop" + std::to_string(i) + "/Glow")->ActiveSelf());
        Deliver(*parts[static_cast<std::size_t>(i)], i);
        EXPECT_TRUE(Fitted(i));
        EXPECT_FALSE(parts[static_cast<std::size_t>(i)]->ActiveSelf());
        // A delivered part is taken off its pick point as well as hidden.
        EXPECT_EQ(parts[static_cast<std::size_t>(i)]->Parent(), nullptr);
        EXPECT_FALSE(Step(i).isActive);
        EXPECT_FALSE(Step(i).dropPoint->ActiveSelf());
        // Just short of 2 s, nothing new has begun.
        Frames(kTwoSeconds - 10);
        // With the three frames of Deliver, 113 frames have passed since the part was moved, and
        // ten more make 123, beyond the 120 of the wait. The last step has no successor to check,
        // so its ten frames are run after the loop.
        if (i < 2) {
            EXPECT_FALSE(Step(i + 1).isActive);
            Frames(10);
            EXPECT_TRUE(Step(i + 1).isActive);
        }
    }
    EXPECT_FALSE(praise->ActiveSelf());
    Frames(10);
    EXPECT_TRUE(praise->ActiveSelf());
    EXPECT_FALSE(Rt().FindPath("Game")->ActiveSelf());
    EXPECT_EQ(Infos("Done Attaching"), 3);
    EXPECT_EQ(Infos("End It Game"), 1);
    EXPECT_EQ(mission->currentIndex, 2);  // nothing resets it
    EXPECT_EQ(Errors(), 0);
    // Reports each logged error as a failure of its own, so that a broken run shows the texts and
    // not just their number.
    for (const auto& line : engine::Log::Captured()) {
        if (line.level == engine::LogLevel::Error) ADD_FAILURE() << line.text;
    }
}

TEST_F(Mission, APartOfAnotherNumberIsIgnoredByTheDropPoint) {
    Open({true, true});
    SceneObject& stray = *parts[1];
    // Step 1 is not open yet, so its pick point is switched on by hand. Otherwise the part would
    // be inactive, and its being ignored would prove nothing.
    stray.Parent()->SetActive(true);
    Deliver(stray, 0);
    EXPECT_FALSE(Fitted(0));
    EXPECT_FALSE(Fitted(1));
    EXPECT_TRUE(stray.ActiveSelf());
    EXPECT_TRUE(Step(0).isActive);
    EXPECT_EQ(mission->currentIndex, 0);
    EXPECT_EQ(Infos("Done Attaching"), 0);
    // The right one still fits afterwards.
    Deliver(*parts[0], 0);
    EXPECT_TRUE(Fitted(0));
}

TEST_F(Mission, ControlPassesBetweenTheArmsAndTheIdleArmIsReset) {
    Open({true, false, true});
    // Copied while the arm is still in its starting pose, with the joint at 20 degrees.
    const engine::Quat rest = right.first->Rotation();
    EXPECT_TRUE(right.arm->canControl);
    EXPECT_FALSE(left.arm->canControl);
    EXPECT_EQ(mission->mouseOrbit->target.Get(), &right.arm->Owner());
    EXPECT_TRUE(mission->mouseOrbit->canRotate);
    EXPECT_FLOAT_EQ(mission->mouseOrbit->offset.y, 2.0f);

    right.first->SetLocalEulerAngles({0, 0, -10});  // the player moved the right arm
    Deliver(*parts[0], 0);
    Frames(kTwoSeconds);
    EXPECT_FALSE(right.arm->canControl);
    EXPECT_TRUE(left.arm->canControl);
    EXPECT_EQ(mission->mouseOrbit->target.Get(), &left.arm->Owner());
    // For two unit quaternions a dot product near 1 means the same rotation, so the joint has gone
    // from -10 degrees back to its starting 20.
    EXPECT_NEAR(glm::dot(right.first->Rotation(), rest), 1.0f, 1e-5f);
    // The map camera sits on the step's marker.
    EXPECT_NEAR(mission->lookAt->Owner().Position().x, 1.0f, 1e-5f);

    // Step 2 belongs to the right arm again, so this checks the change of control in the other
    // direction.
    Deliver(*parts[1], 1);
    Frames(kTwoSeconds);
    EXPECT_TRUE(right.arm->canControl);
    EXPECT_FALSE(left.arm->canControl);
}

TEST_F(Mission, AStepAlreadyActiveIsNotEnabledAgain) {
    Open({true, true});
    Deliver(*parts[0], 0);
    // The scene marks step 1 active by hand with its points hidden; the step keeps them so.
    auto& next = mission->simpleLevel.stuffsToDo[1];
    // Set during the wait between the steps. The index still moves on to 1, but the work of
    // opening the step is skipped, so its points stay hidden.
    next.isActive = true;
    Frames(kTwoSeconds);
    EXPECT_EQ(mission->currentIndex, 1);
    EXPECT_FALSE(next.pickPoint->ActiveSelf());
    EXPECT_FALSE(next.dropPoint->ActiveSelf());
}

TEST_F(Mission, PausingBetweenStepsHoldsTheNextStep) {
    Open({true, true}, 0, {{UIStates::pausePanel, "Pause"}, {UIStates::gpPanel, "Game"}});
    Deliver(*parts[0], 0);
    manager->OnPause();
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    // 360 frames at time scale 0 add nothing to the wait, though they are three times its length.
    Frames(3 * kTwoSeconds);
    EXPECT_FALSE(Step(1).isActive);
    manager->OnResume();
    EXPECT_TRUE(Rt().FindPath("Game")->ActiveSelf());
    // The wait goes on from where the pause stopped it, so these 120 frames and the three from
    // Deliver are enough.
    Frames(kTwoSeconds);
    EXPECT_TRUE(Step(1).isActive);
}

// Unlocked levels in the save file before the mission ends, and after.
class MissionAppreciate : public Mission,
                          public testing::WithParamInterface<std::pair<int, int>> {};

TEST_P(MissionAppreciate, OpensTheFirstLevelOnlyWhenNoneIsOpen) {
    const auto [before, after] = GetParam();
    Open({true}, before);
    const auto saved = [] { return game::DataManager::Instance()->Load()->unlockedLevels; };
    // Guards the premise: if the save did not already hold this number, the value read at the end
    // would say nothing about the mission.
    ASSERT_EQ(saved(), before);
    Deliver(*parts[0], 0);
    Frames(kTwoSeconds);
    EXPECT_EQ(saved(), after);
    // The manager's own copy must agree with the file, or a later save from it could undo the
    // change.
    EXPECT_EQ(manager->data.unlockedLevels, after);
}

// Zero and negative counts both become 1, while 3 stays as it is and is not lowered to 1.
INSTANTIATE_TEST_SUITE_P(UnlockedLevels, MissionAppreciate,
                         testing::Values(std::pair{0, 1}, std::pair{-2, 1}, std::pair{3, 3}));

// The selected level index before next, with "CurrentMode" as stored (none: never written),
// and the index and scene after.
struct NextCase {
    int selected;
    int mode;  // -1: never written
    int selectedAfter;
    const char* scene;
};

class MissionNext : public Mission, public testing::WithParamInterface<NextCase> {};

TEST_P(MissionNext, AdvancesTheLevelAndLoadsTheSceneOfTheMode) {
    const NextCase c = GetParam();
    Open({true}, 1, {{UIStates::levelComplete, "Complete"}, {UIStates::gpPanel, "Game"}});
    // A row with -1 writes nothing, so it tests the default used when the key is absent.
    if (c.mode >= 0) Rt().Settings().SetInt(game::StoredSettingsKeys::kCurrentMode, c.mode);
    game::MainMenu::selectedLevelIndex = c.selected;
    // Completion stops game time, so the scale of 1 checked below shows that OnNext starts it
    // again.
    manager->MissionComplete();
    manager->OnNext();
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, c.selectedAfter);
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    // The default of -1 shows that the 0 was really written.
    EXPECT_EQ(Rt().Settings().GetInt(game::StoredSettingsKeys::kCurrentMission, -1), 0);
    Frames(1);
    EXPECT_EQ(Rt().ActiveSceneName(), c.scene);
    // The index is static and outlives the test, so it is put back to the value for no level
    // picked.
    game::MainMenu::selectedLevelIndex = -1;
}

// Index 8 still goes to 9, but 9 and anything above it start again at 0. An unwritten mode and
// mode 0 both lead to GamePlay, 1 leads to GameTraining and 2 back to the mission scene.
INSTANTIATE_TEST_SUITE_P(
    Cases, MissionNext,
    testing::Values(NextCase{-1, -1, 0, "GamePlay"}, NextCase{8, -1, 9, "GamePlay"},
                    NextCase{9, 0, 0, "GamePlay"}, NextCase{12, 0, 0, "GamePlay"},
                    NextCase{3, 1, 4, "GameTraining"}, NextCase{3, 2, 4, "GamePlay_MyScene"}));

TEST_F(Mission, PanelSwitchShowsEveryPanelOfTheStateAndNoneForAStateWithoutOne) {
    Open({true}, 1,
         {{UIStates::pausePanel, "PauseA"},
          {UIStates::gpPanel, "Game"},
          {UIStates::pausePanel, "PauseB"},
          {UIStates::levelFail, "Fail"}});
    // Gives one digit per panel in the order they were added: PauseA, Game, PauseB, Fail.
    const auto shown = [this] {
        std::string s;
        for (const game::UIData& d : manager->uiData) s += d.panel->ActiveSelf() ? '1' : '0';
        return s;
    };
    struct Case {
        UIStates state;
        const char* shown;
    };
    // The rows run on the same manager, so each also checks that the panels of the row before are
    // hidden: "1010" must become "0100". The last state has no panel and leaves everything hidden.
    const Case cases[] = {{UIStates::pausePanel, "1010"},
                          {UIStates::gpPanel, "0100"},
                          {UIStates::levelFail, "0001"},
                          {UIStates::appreciate, "0000"}};
    for (const Case& c : cases) {
        manager->SwitchUI(c.state);
        EXPECT_EQ(shown(), c.shown) << static_cast<int>(c.state);
    }
}

TEST_F(Mission, RatingIsStoredAtOnceAndCompletionSkipsTheRequestAfterwards) {
    Open({true}, 1,
         {{UIStates::rateUS, "Rate"},
          {UIStates::levelComplete, "Complete"},
          {UIStates::rewardedVideo, "Video"},
          {UIStates::levelFail, "Fail"}});
    const auto visible = [this](const char* name) { return Rt().FindPath(name)->ActiveSelf(); };
    manager->MissionComplete();
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    EXPECT_TRUE(visible("Rate"));
    // Later moves on to the completion panel but stores no rating, which is why the next
    // completion asks again.
    manager->OnRateUSLater();
    EXPECT_TRUE(visible("Complete"));
    manager->MissionComplete();
    EXPECT_TRUE(visible("Rate"));  // not rated yet: asked again
    manager->OnRateUS();
    EXPECT_TRUE(visible("Complete"));
    // Flushed within the call, before the frame's end writes the settings anyway.
    {
        // Reads the file itself, since the settings object would answer 1 even if nothing had been
        // flushed. No frame may run between OnRateUS and this read, or the write at the frame's
        // end would hide a missing flush.
        std::ifstream stored(Rt().Settings().Path());
        std::string text((std::istreambuf_iterator<char>(stored)),
                         std::istreambuf_iterator<char>());
        EXPECT_NE(text.find("\"Rateus\": 1"), std::string::npos) << text;
    }
    // Must stop the test on failure, because the next check reads the first entry of this list.
    ASSERT_EQ(Rt().GetPlatform().OpenedAddresses().size(), 1u);
    EXPECT_EQ(Rt().GetPlatform().OpenedAddresses()[0], Rt().GetPlatform().StorePageAddress());
    // Written out at once: a fresh store on the same folder reads it.
    Restart();
    EXPECT_EQ(Rt().Settings().GetInt(game::StoredSettingsKeys::kRateus), 1);
}

TEST_F(Mission, FailureOffersTheVideoThenTheFailurePanel) {
    Open({true}, 1, {{UIStates::rewardedVideo, "Video"}, {UIStates::levelFail, "Fail"}});
    manager->MissionFail();
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    EXPECT_TRUE(Rt().FindPath("Video")->ActiveSelf());
    manager->WatchVideoLater();
    EXPECT_TRUE(Rt().FindPath("Fail")->ActiveSelf());
    EXPECT_FALSE(Rt().FindPath("Video")->ActiveSelf());
    // Turning the video down changes the panel but leaves game time stopped.
    EXPECT_EQ(Rt().TimeScale(), 0.0f);
    manager->OnBack();
    // Checked before the next frame, while the mission scene is still active, so it is OnBack that
    // restarts time and not the menu.
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
    Frames(1);
    EXPECT_EQ(Rt().ActiveSceneName(), "MainMenu");
}

// The end of the mission opens the first level only in a record read from the save file: a
// manager made on demand (none active in the scene) or one whose start found no file writes
// nothing, and says why.
TEST_F(Mission, OnlyARecordReadFromTheSaveIsWrittenAtTheEnd) {
    // The manager is either the scene's own, switched off so that one has to be made when it is
    // asked for, or present but left without a save to read.
    enum class Manager { Scenes, MadeOnDemand, FoundNoFile };
    struct Case {
        const char* name;
        Manager manager;
        int saved;       // unlockedLevels in the save when the mission starts
        int savedAfter;  // -1: no file
        const char* error;
    };
    const Case cases[] = {
        {"a new player's record", Manager::Scenes, 0, 1, nullptr},
        {"a player with levels open", Manager::Scenes, 3, 3, nullptr},
        {"made on demand, new player", Manager::MadeOnDemand, 0, 0,
         "no LocalGameManager in the mission scene"},
        // Its blank record has no level open whatever the save holds.
        {"made on demand, levels open", Manager::MadeOnDemand, 3, 3,
         "no LocalGameManager in the mission scene"},
        {"no file at start", Manager::FoundNoFile, 0, -1, "the save record was never loaded"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Restart();
        // Build only appends, so without this parts[0] would point to a part of the row before,
        // whose scene is gone.
        parts.clear();
        const std::string save = game::DataManager::SavePathIn(dataDir);
        std::filesystem::remove(save);
        // The hook needs this exact moment: the scene and its save exist, but no frame has run, so
        // the manager's start has not read the record yet.
        Open({true}, c.saved, {{UIStates::appreciate, "Praise"}}, [&] {
            if (c.manager == Manager::MadeOnDemand) manager->Owner().SetActive(false);
            if (c.manager == Manager::FoundNoFile) std::filesystem::remove(save);
        });
        // Taken after Open, so messages from earlier rows and from this row's start are left out
        // and only the end of the mission is measured.
        const int errorsBefore = Errors();
        // A row that expects no error has a null text, which must not be passed on as a search
        // text.
        const int namedBefore = c.error != nullptr ? Errors(c.error) : 0;
        const int endsBefore = Infos("End It Game");
        Deliver(*parts[0], 0);
        Frames(kTwoSeconds + 5);
        EXPECT_EQ(Infos("End It Game"), endsBefore + 1);
        // A missing file is a stronger demand than an unchanged count: not even a blank record may
        // have been written.
        if (c.savedAfter < 0) {
            EXPECT_FALSE(std::filesystem::exists(save));
        } else {
            EXPECT_EQ(game::DataManager::Instance()->Load()->unlockedLevels, c.savedAfter);
        }
        // The total may rise by the named error alone, so any other error fails the row as well.
        EXPECT_EQ(Errors(), errorsBefore + (c.error != nullptr ? 1 : 0));
        if (c.error != nullptr) {
            EXPECT_EQ(Errors(c.error), namedBefore + 1);
        }
    }
}

}  // namespace
