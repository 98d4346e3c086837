// The bot with its touch hands: every act a finger's press, move or release at a screen
// position, through the screen's hit test, on the real scenes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>
#include <string>

#include "bot/Autoplay.h"
#include "bot/DialogsPlayer.h"
#include "bot/TouchHands.h"
#include "content/BuildOrder.h"
#include "content/GameplayScreen.h"
#include "content/LevelDialogs.h"
#include "content/WeldingStationScene.h"
#include "engine/input/VirtualInput.h"
#include "engine/ui/ScreenPointer.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "game/machines/CraneControls.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec2;

// The headless screen, with a record of what the fingers did: the controls they went down
// on, and the most fingers down at once.
class RecordingScreen : public bot::TouchScreen {
public:
    engine::UiLayout Layout() const override { return screen_.Layout(); }
    void Down(engine::Runtime& rt, std::int64_t finger, Vec2 at) override {
        if (const engine::UIControl* c = engine::ControlAt(rt, Layout(), at))
            pressed.insert(c->Owner().Path());
        down_[finger] = at;
        mostDown = std::max(mostDown, static_cast<int>(down_.size()));
        ++downs;
        screen_.Down(rt, finger, at);
    }
    void Move(engine::Runtime& rt, std::int64_t finger, Vec2 at) override {
        EXPECT_TRUE(down_.count(finger)) << "a move of a finger that is not down";
        ++moves;
        screen_.Move(rt, finger, at);
    }
    void Up(engine::Runtime& rt, std::int64_t finger, Vec2 at) override {
        EXPECT_TRUE(down_.count(finger)) << "a finger let go that was not down";
        down_.erase(finger);
        screen_.Up(rt, finger, at);
    }
    bool Holds(const engine::UIControl& control) const override { return screen_.Holds(control); }
    int Down() const { return static_cast<int>(down_.size()); }

    std::set<std::string> pressed;
    int mostDown = 0;
    int downs = 0;
    int moves = 0;

private:
    engine::ScreenPointer pointer_;
    bot::PointerScreen screen_{pointer_};
    std::map<std::int64_t, Vec2> down_;
};

class TouchBot : public testing_support::SceneFixture {
protected:
    void Load(const char* scene, int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow(scene));
    }
    static int Welded() {
        game::GamePlayManager* manager = game::GamePlayManager::Instance();
        return manager->gpItems.carChasis->GetComponent<game::CarPartsController>()
            ->weldingPartIndex;
    }
    static bool Waiting() {
        for (auto* w : engine::Runtime::Current().FindComponents<game::WeldingParts>())
            if (w->IsActiveAndEnabled()) return true;
        return false;
    }
    // Plays until `done` or the bot gives up; the frame it ended, or -1.
    template <class Done>
    int Play(bot::Autoplay& player, int limit, Done done) {
        for (int frame = 1; frame <= limit; ++frame) {
            player.BeforeFrame(Rt());
            if (player.Failed()) return -1;
            Rt().Frame(1.0f / 60.0f);
            if (done()) return frame;
        }
        return -1;
    }
    engine::Quat ArmPose() {
        game::CraneControls* arm = game::GamePlayManager::Instance()->gpItems.roboticArm.Get();
        return arm->armBase.armTransform->Rotation() * arm->firstArm.armTransform->Rotation() *
               arm->secondArm.armTransform->Rotation();
    }

    RecordingScreen screen;
};

TEST_F(TouchBot, WeldsTheStationWithItsFingersAlone) {
    Load(content::welding::kScene, 0);
    bot::Autoplay player(screen);
    const int frames = Play(player, 60 * 60, [] { return !Waiting(); });
    ASSERT_GT(frames, 0) << player.Failure();
    player.BeforeFrame(Rt());  // it sees the last point go and lets go of WELD
    Rt().Frame(1.0f / 60.0f);
    EXPECT_EQ(player.WeldsSeen(), 3);
    EXPECT_FALSE(Rt().Input().GetButton("Fire1"));
    EXPECT_EQ(Infos("weld point 3 of 3 finished"), 1);
    EXPECT_EQ(Errors(), 0);
    // The arm's stick and WELD, each pressed where it shows; then the lifter's hoist, which
    // has control once the welds are done.
    EXPECT_EQ(screen.pressed, (std::set<std::string>{"Canvas/RightJoyStick/TurnAndHoist",
                                                     "Canvas/RoboticArmControls/LeftStick",
                                                     content::paths::kWeldButton}));
    EXPECT_EQ(screen.Down(), 1) << "only the hoist's finger is down";
    EXPECT_GT(screen.moves, 0);
    EXPECT_EQ(static_cast<bot::TouchHands&>(player.GetHands()).Presses(),
              static_cast<std::uint64_t>(screen.downs));

    // The direct bot makes the same decisions: it welds in the same frames.
    Restart();
    Load(content::welding::kScene, 0);
    bot::Autoplay direct;
    EXPECT_EQ(Play(direct, 60 * 60, [] { return !Waiting(); }), frames);
}

// The arm's sticks switched off on CONTROLS: the touch bot presses CONTROLS again and welds.
TEST_F(TouchBot, SwitchesTheArmsSticksBackOnAndWelds) {
    Load("GamePlay", 0);
    Frames(2);
    ASSERT_EQ(engine::UiEvents::Click(Rt(), content::paths::kArmControlsToggle),
              engine::UiResult::Done);
    bot::Autoplay player(screen);
    EXPECT_GT(Play(player, 60 * 60, [] { return Welded() > 0; }), 0) << player.Failure();
    EXPECT_FALSE(player.Failed()) << player.Failure();
    EXPECT_EQ(Errors(), 0);
}

// With the arm's sticks hidden and no CONTROLS to bring them back, the touch bot has no way to
// move the arm and says so; the direct bot, which writes the sticks' axes, welds on regardless.
TEST_F(TouchBot, GivesUpOnSticksThatAreNotShownAndSaysWhere) {
    for (const bool touch : {true, false}) {
        SCOPED_TRACE(touch ? "touch" : "direct");
        Restart();
        Load("GamePlay", 0);
        Frames(2);
        ASSERT_EQ(engine::UiEvents::Click(Rt(), content::paths::kArmControlsToggle),
                  engine::UiResult::Done);
        // Nothing on screen brings the sticks back: CONTROLS takes no clicks.
        Rt().FindPath(content::paths::kArmControlsToggle)->GetComponent<engine::Button>()->interactable =
            false;
        const engine::Quat pose = ArmPose();
        bot::Autoplay direct;
        bot::Autoplay touching(screen);
        bot::Autoplay& player = touch ? touching : direct;
        const int welded = Play(player, 1500, [] { return Welded() > 0; });
        if (!touch) {
            EXPECT_GT(welded, 0) << "the direct bot steers whether the sticks show or not";
            continue;
        }
        EXPECT_EQ(welded, -1);
        ASSERT_TRUE(player.Failed());
        EXPECT_NE(player.Failure().find("\"Canvas/RoboticArmControls/"), std::string::npos)
            << player.Failure();
        EXPECT_NE(player.Failure().find("a panel above it takes no input"), std::string::npos)
            << player.Failure();
        EXPECT_NE(player.Failure().find(" of the 1280x720 screen after 600 frames"),
                  std::string::npos)
            << player.Failure();
        EXPECT_EQ(Errors("touch bot: gave up on the stick"), 1);
        EXPECT_TRUE(ArmPose() == pose) << "the arm moved without its sticks";
        EXPECT_TRUE(screen.pressed.empty());
        // Once given up, it does nothing more.
        const int downs = screen.downs;
        for (int i = 0; i < 10; ++i) player.BeforeFrame(Rt());
        EXPECT_EQ(screen.downs, downs);
    }
}

// The pause dialog covers the sticks: the touch bot answers it by touch (RESUME) and goes on.
TEST_F(TouchBot, AnswersTheDialogOverTheStationAndWeldsOn) {
    Load("GamePlay", 0);
    bot::Autoplay player(screen);
    ASSERT_EQ(Play(player, 60, [] { return false; }), -1);
    ASSERT_FALSE(player.Failed()) << player.Failure();
    ASSERT_TRUE(content::PauseFromKey(Rt()));
    const int welded = Play(player, 2400, [] { return Welded() > 0; });
    ASSERT_GT(welded, 0) << player.Failure();
    EXPECT_EQ(player.Dialogs().Clicked(), std::vector<std::string>{"RESUME"});
    EXPECT_EQ(Errors(), 0);
}

// Two fingers at once, each on its own control: the arm's stick pushed while WELD is held.
TEST_F(TouchBot, HoldsAStickAndAButtonWithTwoFingers) {
    Load("GamePlay", 0);
    Frames(2);
    bot::TouchHands hands(screen);
    const bot::StickAxis base = bot::StickAxis::Find(Rt(), content::axes::kArmBase);
    const bot::StickAxis first = bot::StickAxis::Find(Rt(), content::axes::kFirstArm);
    const bot::ControlRef weld =
        bot::ControlRef::At<engine::InputButton>(Rt(), content::paths::kWeldButton);
    ASSERT_EQ(base.stick.path, "Canvas/RoboticArmControls/LeftStick");
    EXPECT_EQ(first.stick.path, base.stick.path);
    EXPECT_EQ(first.component, 1);
    // WELD shows only while the torch touches a weld point: show it, as the tool head does.
    Rt().FindPath(content::paths::kWeldButton)->SetActive(true);

    engine::VirtualInput& input = Rt().Input();
    hands.BeginFrame(Rt());
    hands.SetAxis(Rt(), base, 1.0f);
    hands.SetAxis(Rt(), first, -0.5f);
    hands.Hold(Rt(), weld, true);
    hands.EndFrame(Rt());
    EXPECT_EQ(screen.Down(), 2);
    EXPECT_NEAR(input.GetAxis(content::axes::kArmBase), 1.0f / std::sqrt(1.25f), 1e-4f)
        << "pushed towards (1, -0.5) to the rim";
    EXPECT_NEAR(input.GetAxis(content::axes::kFirstArm), -0.5f / std::sqrt(1.25f), 1e-4f);
    Rt().Frame(1.0f / 60.0f);
    EXPECT_TRUE(input.GetButton("Fire1"));

    // A stick let go of lifts its finger and centres; the button stays held.
    hands.BeginFrame(Rt());
    hands.SetAxis(Rt(), base, 0.0f);
    hands.SetAxis(Rt(), first, 0.0f);
    hands.EndFrame(Rt());
    EXPECT_EQ(screen.Down(), 1);
    EXPECT_EQ(input.GetAxis(content::axes::kArmBase), 0.0f);
    EXPECT_TRUE(input.GetButton("Fire1"));
    Rt().Frame(1.0f / 60.0f);

    // A full push on one axis reads full on it and nothing on the other.
    hands.SetAxis(Rt(), first, 1.0f);
    hands.Hold(Rt(), weld, false);
    hands.EndFrame(Rt());
    EXPECT_EQ(screen.Down(), 1);
    EXPECT_NEAR(input.GetAxis(content::axes::kFirstArm), 1.0f, 1e-5f);
    EXPECT_EQ(input.GetAxis(content::axes::kArmBase), 0.0f);
    Rt().Frame(1.0f / 60.0f);
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_TRUE(hands.Failure().empty()) << hands.Failure();
}

}  // namespace
