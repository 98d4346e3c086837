/*
 * Drives a gameplay manager through a small built scene and checks what it does to the objects
 * around it. A test picks a level through the menu's static index, calls BuildScene, and runs a
 * frame so that the chosen level starts. It then calls the manager or presses virtual buttons and
 * advances frames. Results are read from the list of started levels, the event probe, the
 * objective label, the cue source, the two panels and the error log. The menu index has to be set
 * before the frame in which the manager reads it.
 */
#include <gtest/gtest.h>

#include "engine/audio/Sound.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/Controls.h"
#include "game/assembly/GamePlayManager.h"
#include "game/core/EventManager.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

using game::EventManager;
using game::GamePlayManager;

// A level that records its Init.
struct ProbeLevel : game::LevelManager {
    int index = 0;
    // Points to the fixture's list and has to be set before the level starts, because Init writes
    // through it unchecked.
    std::vector<int>* started = nullptr;
    void Init() override { started->push_back(index); }

protected:
    void OnStart() override { Init(); }
};

// Records the action-button events of every frame.
struct EventProbe : engine::Component {
    // One list takes all four events, so a test can check their order across names as well as
    // their number.
    std::vector<std::string> seen;
    EventManager::EventListener welding, stopWelding, paint, stopPaint;
    void Welding() { seen.push_back("CarWelding"); }
    void StopWelding() { seen.push_back("StopWelding"); }
    void Paint() { seen.push_back("CarPaintEvent"); }
    void StopPaint() { seen.push_back("CarStoppaint"); }

protected:
    void OnCreate() override {
        welding = {this, &EventProbe::Welding};
        stopWelding = {this, &EventProbe::StopWelding};
        paint = {this, &EventProbe::Paint};
        stopPaint = {this, &EventProbe::StopPaint};
    }
    void OnEnable() override {
        EventManager::StartListening("CarWelding", welding);
        EventManager::StartListening("StopWelding", stopWelding);
        EventManager::StartListening("CarPaintEvent", paint);
        EventManager::StartListening("CarStoppaint", stopPaint);
    }
};

class Manager : public testing_support::SceneFixture {
protected:
    // The index is static and would carry over from the test before. With -1, a test that picks no
    // level gets none.
    void SetUp() override { game::MainMenu::selectedLevelIndex = -1; }

    // A gameplay scene like the game's, small: bus, manager, seven inactive levels, the
    // objective line, the cue source and the two panels.
    void BuildScene(bool canTest, int editorLevel) {
        Build([&](engine::Runtime& rt) {
            rt.CreateObject("EventManager").AddComponent<EventManager>();
            probe = &rt.CreateObject("Probe").AddComponent<EventProbe>();
            label = &rt.CreateObject("Objective").AddComponent<engine::TextLabel>();
            cue = &rt.CreateObject("Cue").AddComponent<engine::SoundSource>();
            armPanel = &rt.CreateObject("ArmPanel").AddComponent<engine::PanelGroup>();
            rightPanel = &rt.CreateObject("RightPanel").AddComponent<engine::PanelGroup>();
            engine::SceneObject& levels = rt.CreateObject("Levels");
            manager = &rt.CreateObject("Manager").AddComponent<GamePlayManager>();
            for (int i = 0; i < 7; ++i) {
                engine::SceneObject& o = rt.CreateObject("Level" + std::to_string(i), &levels);
                auto& level = o.AddComponent<ProbeLevel>();
                // The index equals the level's position in levelManager, so a number in started
                // can be compared directly with a level index.
                level.index = i;
                level.started = &started;
                // Switched off while the scene is still being built: an active level would run
                // OnStart and enter itself in started without the manager having chosen it.
                o.SetActive(false);
                manager->levelManager.emplace_back(&level);
            }
            auto objectives = std::make_shared<game::ObjectiveStringScriptable>();
            // Index 1 is the empty text and 2 is the last valid index, which the reveal tests rely
            // on.
            objectives->levelObjectives = {"Weld", "", "Dip"};
            manager->objective = objectives;
            manager->uiItems.objectText = label;
            manager->uiItems.roboticArmsControls = armPanel;
            manager->uiItems.rigthJoyStick = rightPanel;
            manager->gpItems.otherAudioSource = cue;
            manager->gpItems.clip = {engine::AudioClip::Silent("pool", 0.5f),
                                     engine::AudioClip::Silent("success", 0.25f)};
            manager->canTest = canTest;
            manager->levelIndex = editorLevel;
        });
    }

    // Null until BuildScene fills them; each build points them at the components of the new scene.
    GamePlayManager* manager = nullptr;
    EventProbe* probe = nullptr;
    engine::TextLabel* label = nullptr;
    engine::SoundSource* cue = nullptr;
    engine::PanelGroup* armPanel = nullptr;
    engine::PanelGroup* rightPanel = nullptr;
    std::vector<int> started;
};

TEST_F(Manager, StartsTheSelectedLevelOrTheEditorLevelWhenTesting) {
    struct Case {
        bool canTest;
        int editorLevel;
        int selected;
        int expected;
    };
    // Without canTest the menu's choice wins: 4 over editor level 0, and 0 over editor level 3, so
    // a menu index of 0 counts as a real choice. With canTest, editor level 2 wins over the menu's
    // 4.
    for (const Case& c : {Case{false, 0, 4, 4}, Case{true, 2, 4, 2}, Case{false, 3, 0, 0}}) {
        Restart();
        // The list belongs to the fixture, not the scene; uncleared, the second case would see {4,
        // 2} instead of {2}.
        started.clear();
        game::MainMenu::selectedLevelIndex = c.selected;
        BuildScene(c.canTest, c.editorLevel);
        Frames(1);
        EXPECT_EQ(started, std::vector<int>{c.expected});
        EXPECT_EQ(GamePlayManager::Instance()->levelIndex, c.expected);
        EXPECT_TRUE(Rt().FindPath("Levels/Level" + std::to_string(c.expected))->ActiveSelf());
    }
}

TEST_F(Manager, ALevelIndexOutsideTheListLogsAnErrorAndStartsNothing) {
    game::MainMenu::selectedLevelIndex = -1;  // no level chosen in the menu
    BuildScene(false, 0);
    // Two frames against one expected error: the failure is logged once, not per frame. The valid
    // editor level 0 is not used as a fallback.
    Frames(2);
    EXPECT_TRUE(started.empty());
    EXPECT_EQ(Errors("level index -1 has no level"), 1);
}

TEST_F(Manager, ActionButtonsRaiseTheirFourEventsInOrderEveryFrame) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    engine::VirtualInput& in = Rt().Input();
    in.SetButton("Fire1", true);
    in.SetButton("Fire2", true);
    Frames(3);
    // Two held buttons over three frames give 2 x 3 = 6 events, so holding raises an event per
    // frame, not one per press.
    EXPECT_EQ(probe->seen.size(), 6u);
    probe->seen.clear();
    in.SetButton("Fire1", false);
    in.SetButton("Fire2", false);
    Frames(1);
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"StopWelding", "CarStoppaint"}));
    probe->seen.clear();
    in.SetButton("Fire1", true);
    Frames(1);
    in.SetButton("Fire1", false);
    in.SetButton("Fire2", true);
    Frames(1);
    // The first frame gives CarWelding from the held Fire1. The second gives StopWelding from its
    // release, then CarPaintEvent from Fire2, since welding is handled before paint.
    EXPECT_EQ(probe->seen,
              (std::vector<std::string>{"CarWelding", "StopWelding", "CarPaintEvent"}));
    probe->seen.clear();
    Frames(2);  // nothing held any more but Fire2
    // StopWelding is missing here because a release raises its event for a single frame.
    EXPECT_EQ(probe->seen, (std::vector<std::string>{"CarPaintEvent", "CarPaintEvent"}));
}

TEST_F(Manager, ObjectiveRevealShowsOneCharacterPerFrameAndHaltsWhilePaused) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    manager->ShowAndChangeText(0);
    EXPECT_EQ(label->text, "W");  // the first character in the same frame as the call
    std::vector<std::string> shown;
    for (int i = 0; i < 3; ++i) {
        Frames(1);
        shown.push_back(label->text);
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"We", "Wel", "Weld"}));

    manager->ShowAndChangeText(2);
    Rt().SetTimeScale(0.0f);
    Frames(10);
    // The first character comes with the call even at time scale zero; the ten paused frames add
    // none.
    EXPECT_EQ(label->text, "D");
    Rt().SetTimeScale(1.0f);
    // With frames far shorter than the wait, characters come no faster than the wait.
    Frames(3, 0.004f);
    // Three frames of 4 ms make 12 ms, enough for one more character. At one character per frame
    // the text would have reached "Dip" by the second frame.
    EXPECT_EQ(label->text, "Di");
    Frames(3, 0.004f);
    EXPECT_EQ(label->text, "Dip");

    manager->ShowAndChangeText(1);  // an empty text leaves the line empty
    Frames(5);
    EXPECT_EQ(label->text, "");
}

TEST_F(Manager, ANewObjectiveReplacesTheRevealStillRunning) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    manager->ShowAndChangeText(0);
    Frames(1);
    manager->ShowAndChangeText(2);
    // Far more frames than "Dip" needs, so leftover characters of "Weld" would show up if the
    // first reveal were still writing to the label.
    Frames(20);
    EXPECT_EQ(label->text, "Dip");
}

TEST_F(Manager, ACueRequestedWhileOneIsPlayingIsDropped) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    manager->PlayAudioClip(0);
    // The source is still busy with the 0.5 s clip from the line above, so this request changes
    // nothing.
    manager->PlayAudioClip(1);
    EXPECT_EQ(cue->clip->name, "pool");
    Frames(40);  // the pool sound (0.5 s) is over
    EXPECT_FALSE(cue->IsPlaying());
    EXPECT_EQ(cue->clip->name, "pool");  // the dropped cue was not queued
    manager->PlayAudioClip(1);
    EXPECT_EQ(cue->clip->name, "success");
    EXPECT_TRUE(cue->IsPlaying());
    // No such clip, or an empty slot, requested from an on-screen control: a logged content
    // error each, never a crash and never silence without a word.
    manager->gpItems.clip.emplace_back(nullptr);
    struct Case {
        int index;
        const char* error;
    };
    for (const Case& c :
         {Case{5, "clip has no element 5"}, Case{2, "GamePlayManager.gpItems.clip[2] is empty"}}) {
        SCOPED_TRACE(testing::Message() << "cue " << c.index);
        Frames(20);
        // The 0.25 s success clip has to be over, or the silence checked below could come from the
        // rule that drops cues during playback.
        ASSERT_FALSE(cue->IsPlaying());
        engine::ListenerList<> button;
        button.Add(
            engine::Listener<>::WithArgument(manager, &GamePlayManager::PlayAudioClip, c.index));
        // The request goes through a listener list, as a button's would, and the test carries on
        // after it: the bad index has to end as a logged error, not escape from the raise.
        button.Raise();
        EXPECT_EQ(Errors(c.error), 1);
        EXPECT_FALSE(cue->IsPlaying());
        EXPECT_EQ(cue->clip->name, "success");  // the source keeps its last clip
    }
}

TEST_F(Manager, ABadObjectiveIndexLeavesTheLineEmptyWithNoEarlierRevealRunningIntoIt) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    manager->ShowAndChangeText(0);
    Frames(1);
    ASSERT_EQ(label->text, "We");
    engine::ListenerList<> next;
    next.Add(engine::Listener<>::WithArgument(manager, &GamePlayManager::ShowAndChangeText, 7));
    // The list holds three texts, so 7 fails. The running reveal must still be stopped and "We"
    // cleared, or "Weld" would complete itself in the frames that follow.
    next.Raise();
    EXPECT_EQ(Errors("levelObjectives has no element 7"), 1);
    Frames(20);
    EXPECT_EQ(label->text, "");
}

TEST_F(Manager, PanelToggles) {
    game::MainMenu::selectedLevelIndex = 0;
    BuildScene(false, 0);
    Frames(1);
    // Set beforehand so that the check after both toggles can tell an untouched value from one the
    // toggle wrote.
    armPanel->blocksInput = true;
    // The method flips its own flag: the first call turns the panel on and the second turns it
    // off, whatever number is passed.
    manager->EnableDisbaleRoboticArmControls(7);
    EXPECT_TRUE(manager->gpVariables.robotArmControls);
    EXPECT_EQ(armPanel->alpha, 1.0f);
    EXPECT_TRUE(armPanel->interactable);
    manager->EnableDisbaleRoboticArmControls(-3);  // the value makes no difference
    EXPECT_FALSE(manager->gpVariables.robotArmControls);
    EXPECT_EQ(armPanel->alpha, 0.0f);
    EXPECT_FALSE(armPanel->interactable);
    EXPECT_TRUE(armPanel->blocksInput);  // untouched by the toggle

    // Unlike the arm toggle, this one takes the wanted state from its argument and writes
    // blocksInput along with alpha and interactable.
    manager->RightSideJoyStickEnableDisable(false);
    EXPECT_EQ(rightPanel->alpha, 0.0f);
    EXPECT_FALSE(rightPanel->interactable);
    EXPECT_FALSE(rightPanel->blocksInput);
    manager->RightSideJoyStickEnableDisable(true);
    EXPECT_EQ(rightPanel->alpha, 1.0f);
    EXPECT_TRUE(rightPanel->interactable);
    EXPECT_TRUE(rightPanel->blocksInput);
}

}  // namespace
