// The game in the window with no pointer at all, on the offscreen video driver: the keys and a
// game controller (a virtual one SDL attaches, opened as a game controller like any other)
// through the window's own event loop, from the first start into a level, and a level played
// to its end on the pad.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <sstream>

#include "bot/Autoplay.h"
#include "bot/Hands.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/ControlsHelp.h"
#include "content/FrontEndScenes.h"
#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/input/VirtualInput.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level6.h"
#include "packages/adsdk/AdOverlay.h"
#include "packages/vehicle/CarController.h"

namespace {

namespace fs = std::filesystem;
namespace fe = content::frontend_paths;

constexpr float kFrame = 1.0f / 60.0f;

// A game controller as SDL sees one plugged in: every button and axis of the standard layout.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            instance_ = SDL_JoystickGetDeviceInstanceID(index);
            joystick_ = SDL_JoystickOpen(index);
        }
        // Triggers rest at the bottom of their range.
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1.0f);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1.0f);
    }
    ~VirtualPad() { Unplug(); }
    bool Ready() const { return joystick_ != nullptr; }
    void Unplug() {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        joystick_ = nullptr;
        for (int i = 0; i < SDL_NumJoysticks() && instance_ >= 0; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
        }
        instance_ = -1;
    }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // -1 to 1; a stick's y is down-positive, as the hardware reports it.
    void Axis(SDL_GameControllerAxis a, float value) {
        const float v = std::clamp(value, -1.0f, 1.0f);
        SDL_JoystickSetVirtualAxis(joystick_, a,
                                   static_cast<Sint16>(v < 0 ? v * 32768.0f : v * 32767.0f));
    }
    void Trigger(SDL_GameControllerAxis a, bool pulled) { Axis(a, pulled ? 1.0f : -1.0f); }

private:
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

// The bot's hands on the pad: what it would do to an on-screen stick it does with the pad's
// stick on that side of the screen, and it holds the weld and paint buttons with the triggers.
class PadHands : public bot::Hands {
public:
    PadHands(VirtualPad& pad, const frontend::WindowGame& game) : pad_(pad), game_(game) {}

    void SetAxis(engine::Runtime&, const bot::StickAxis& axis, float value) override {
        const engine::UIControl* stick = axis.stick.Get();
        if (stick == nullptr) return;
        const frontend::UiLayout layout = game_.Layout();
        const int side = layout.RectOf(*stick).Center().x < layout.WindowSize().x * 0.5f ? 0 : 1;
        want_[side][axis.component] = value;
        // Past the pad's dead zone by as much as the stick is to be pushed.
        const engine::Vec2 v = want_[side];
        const float length = std::min(glm::length(v), 1.0f);
        engine::Vec2 raw(0.0f);
        if (length > 0.0f) {
            const float dz = frontend::GamepadMap::kDeadZone;
            raw = v / glm::length(v) * (dz + length * (1.0f - dz) + 0.01f);
        }
        pad_.Axis(side == 0 ? SDL_CONTROLLER_AXIS_LEFTX : SDL_CONTROLLER_AXIS_RIGHTX, raw.x);
        pad_.Axis(side == 0 ? SDL_CONTROLLER_AXIS_LEFTY : SDL_CONTROLLER_AXIS_RIGHTY, -raw.y);
    }
    void Hold(engine::Runtime&, const bot::ControlRef& button, bool held) override {
        const auto* b = dynamic_cast<const engine::InputButton*>(button.Get());
        if (b == nullptr) return;
        if (b->buttonName == "Fire1") pad_.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, held);
        if (b->buttonName == "Fire2") pad_.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, held);
    }
    void LetGo(engine::Runtime&) override {
        for (auto a : {SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_AXIS_LEFTY,
                       SDL_CONTROLLER_AXIS_RIGHTX, SDL_CONTROLLER_AXIS_RIGHTY}) {
            pad_.Axis(a, 0.0f);
        }
        pad_.Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, false);
        pad_.Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
        want_[0] = want_[1] = engine::Vec2(0.0f);
    }
    // A button with the focus is pressed with A (let go at the next frame); moving the focus to
    // another is the test's own business.
    void BeginFrame(engine::Runtime&) override {
        if (pressing_) pad_.Button(SDL_CONTROLLER_BUTTON_A, false);
        pressing_ = false;
    }
    bool Click(engine::Runtime&, const bot::ControlRef& button) override {
        if (button.Get() == nullptr || game_.Focus().Focused() != button.Get()) return false;
        pad_.Button(SDL_CONTROLLER_BUTTON_A, true);
        pressing_ = true;
        return true;
    }
    bool SetSlider(engine::Runtime&, const bot::ControlRef&, float) override { return false; }
    bool PickColor(engine::Runtime&, const bot::ControlRef&, const engine::Vec4&) override {
        return false;
    }

private:
    VirtualPad& pad_;
    const frontend::WindowGame& game_;
    engine::Vec2 want_[2] = {engine::Vec2(0.0f), engine::Vec2(0.0f)};
    bool pressing_ = false;
};

class NoPointerWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The offscreen window never has the keyboard's focus; a pad is heard all the same.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-nopointer-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        pad.reset();
        game.reset();
        fs::remove_all(dir);
    }

    // A first start (fresh data folder) at build index 0, or a scene by name, with the test
    // network's ads (an interstitial behind PLAY), in a small window. `drawn` false plays the
    // frames without drawing them, as a screenshot run does before its one picture.
    void Begin(const std::string& scene = "", std::optional<int> level = std::nullopt,
               bool drawn = false, int width = 640, int height = 360) {
        frontend::WindowOptions o;
        if (!drawn) o.screenshotPath = (dir / "unused.png").string();
        o.run.scene = scene;
        o.run.level = level;
        o.run.dataDir = (dir / "data").string();
        o.run.controlsHelp = firstPlayHelp;
        o.fixedFrameTime = true;
        o.window.width = width;
        o.window.height = height;
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        const auto scenes = [](engine::Runtime& rt) {
            content::InstallAds(rt, adsdk::Network::Test, 1);
            content::RegisterBuildOrder(rt);
        };
        ASSERT_EQ(game->Prepare(scenes, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
        ASSERT_TRUE(game->Step(kFrame));
    }
    engine::Runtime& Rt() { return game->Rt(); }

    void Steps(int n, float dt = kFrame) {
        for (int i = 0; i < n; ++i) ASSERT_TRUE(game->Step(dt));
    }
    // Steps until `done` holds, at most `frames` frames; false if it never did.
    bool StepUntil(const std::function<bool()>& done, int frames, float dt = kFrame) {
        for (int i = 0; i < frames && !done(); ++i) {
            if (!game->Step(dt)) return false;
        }
        return done();
    }
    void Key(SDL_Scancode key) {
        for (const bool down : {true, false}) {
            SDL_Event e = frontend::KeyEvent(game->GetWindow(), key, down);
            ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError();
            ASSERT_TRUE(game->Step(kFrame));
        }
    }
    void PadButton(SDL_GameControllerButton b) {
        pad->Button(b, true);
        ASSERT_TRUE(game->Step(kFrame));
        pad->Button(b, false);
        ASSERT_TRUE(game->Step(kFrame));
    }
    void PlugPad() {
        pad = std::make_unique<VirtualPad>();
        ASSERT_TRUE(pad->Ready()) << SDL_GetError();
        ASSERT_TRUE(StepUntil([&] { return game->Pads().Connected() == 1; }, 10));
    }
    std::string FocusedPath() const {
        const engine::Button* b = game->Focus().Focused();
        return b != nullptr ? b->Owner().Path() : "(none)";
    }
    bool Shown(const std::string& path) {
        engine::SceneObject* o = Rt().FindPath(path);
        return o != nullptr && o->ActiveInHierarchy();
    }
    static std::string AdClose() { return std::string(adsdk::kOverlayName) + "/FullScreen/Close"; }

    // The first start up to the level panel, a screen at a time: each comes up with its main
    // button in focus, and `press` presses it; `back` goes back on the level panel.
    void FrontEndToLevelPanel(const std::function<void()>& press,
                              const std::function<void()>& back) {
        ASSERT_EQ(Rt().ActiveSceneName(), fe::kConsentScene);
        ASSERT_TRUE(StepUntil([&] { return FocusedPath() == fe::kYesButton; }, 60));
        press();
        ASSERT_FALSE(Shown(fe::kTermsPanel)) << "YES answered the terms";
        // 5 s to the splash, 10 s of it: large steps, nothing to do meanwhile.
        ASSERT_TRUE(StepUntil([&] { return Rt().ActiveSceneName() == fe::kMenuScene; }, 400, 0.1f));
        ASSERT_TRUE(StepUntil([&] { return FocusedPath() == fe::kPlayButton; }, 60));
        press();
        // The interstitial shows over the level panel; its close control comes after 3 s and
        // takes the focus at once (its card and call to action never do).
        ASSERT_TRUE(StepUntil([&] { return Shown(AdClose()); }, 300));
        EXPECT_EQ(FocusedPath(), AdClose());
        press();
        ASSERT_FALSE(Shown(AdClose()));
        ASSERT_TRUE(Shown(fe::kLevelPanel));
        ASSERT_TRUE(StepUntil(
            [&] { return FocusedPath() == std::string(fe::kLevelButtonPrefix) + "0"; }, 10));
        // Back closes the panel and the menu's main button has the focus again.
        back();
        EXPECT_FALSE(Shown(fe::kLevelPanel));
        EXPECT_FALSE(Shown(fe::kExitDialog)) << "going back from the panel leaves the menu open";
        ASSERT_TRUE(StepUntil([&] { return FocusedPath() == fe::kPlayButton; }, 10));
        press();  // no second interstitial: an ad shown is not loaded again
        ASSERT_TRUE(Shown(fe::kLevelPanel));
        ASSERT_TRUE(StepUntil(
            [&] { return FocusedPath() == std::string(fe::kLevelButtonPrefix) + "0"; }, 10));
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
    std::unique_ptr<VirtualPad> pad;
    bool firstPlayHelp = false;  // as a player's window run has it
};

TEST_F(NoPointerWindow, TheFrontEndPlaysIntoLevelZeroByKeysAlone) {
    Begin();
    EXPECT_FALSE(game->FocusShown()) << "no ring until a key moves the focus";
    FrontEndToLevelPanel([&] { Key(SDL_SCANCODE_RETURN); }, [&] { Key(SDL_SCANCODE_ESCAPE); });
    EXPECT_TRUE(game->FocusShown());
    EXPECT_FALSE(Rt().Input().GetButton("Fire2")) << "Return pressed the focus, it did not paint";

    Key(SDL_SCANCODE_RETURN);  // picks station 1
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(FocusedPath(), fe::kMissionButton);
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(FocusedPath(), "Canvas/LevelPanel/BackButton");
    Key(SDL_SCANCODE_RIGHT);
    EXPECT_EQ(FocusedPath(), fe::kSelectButton);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(StepUntil([&] { return Rt().ActiveSceneName() == "GamePlay"; }, 300));
    ASSERT_NE(game::GamePlayManager::Instance(), nullptr);
    EXPECT_EQ(game::GamePlayManager::Instance()->levelIndex, 0);

    // At the station the arrows drive the arm again and Escape pauses; on the pause dialog the
    // keys work the dialog.
    Steps(2);
    ASSERT_TRUE(game->Focus().Playing());
    SDL_Event down = frontend::KeyEvent(game->GetWindow(), SDL_SCANCODE_LEFT, true);
    ASSERT_EQ(SDL_PushEvent(&down), 1);
    Steps(1);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis("ThirdArm"), -1.0f);
    SDL_Event up = frontend::KeyEvent(game->GetWindow(), SDL_SCANCODE_LEFT, false);
    ASSERT_EQ(SDL_PushEvent(&up), 1);
    Steps(1);
    Key(SDL_SCANCODE_ESCAPE);
    ASSERT_TRUE(Shown(content::dialogs::kPause));
    EXPECT_EQ(FocusedPath(), content::dialogs::kPauseResume);
    Key(SDL_SCANCODE_DOWN);
    EXPECT_EQ(FocusedPath(), content::dialogs::kPauseRestart);
    EXPECT_FLOAT_EQ(Rt().Input().GetAxis("SecondArm"), 0.0f) << "the arrow moved the focus only";
    Key(SDL_SCANCODE_TAB);
    EXPECT_EQ(FocusedPath(), content::controls_help::kPauseEntry);
    Key(SDL_SCANCODE_TAB);
    EXPECT_EQ(FocusedPath(), content::dialogs::kPauseHome);
    // CONTROLS shows the station's controls over the dialog; Escape goes back to the dialog.
    Key(SDL_SCANCODE_UP);
    Key(SDL_SCANCODE_RIGHT);
    ASSERT_EQ(FocusedPath(), content::controls_help::kPauseEntry);
    Key(SDL_SCANCODE_RETURN);
    ASSERT_TRUE(Shown(content::controls_help::kPanel));
    EXPECT_EQ(FocusedPath(), content::controls_help::kDone);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown(content::controls_help::kPanel));
    ASSERT_TRUE(Shown(content::dialogs::kPause));
    EXPECT_EQ(FocusedPath(), content::dialogs::kPauseResume);
    Key(SDL_SCANCODE_ESCAPE);
    EXPECT_FALSE(Shown(content::dialogs::kPause));
    EXPECT_EQ(Rt().TimeScale(), 1.0f);
}

TEST_F(NoPointerWindow, TheFrontEndPlaysIntoLevelZeroByAVirtualGamepad) {
    Begin();
    PlugPad();
    FrontEndToLevelPanel([&] { PadButton(SDL_CONTROLLER_BUTTON_A); },
                         [&] { PadButton(SDL_CONTROLLER_BUTTON_B); });
    EXPECT_TRUE(game->FocusShown());

    PadButton(SDL_CONTROLLER_BUTTON_A);
    EXPECT_EQ(game::MainMenu::selectedLevelIndex, 0);
    // The cross moves the focus, and so does a flick of the left stick.
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(FocusedPath(), fe::kMissionButton);
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 1.0f);  // down
    Steps(3);
    EXPECT_EQ(FocusedPath(), "Canvas/LevelPanel/BackButton") << "one flick, one step";
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTY, 0.0f);
    Steps(1);
    PadButton(SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    EXPECT_EQ(FocusedPath(), fe::kSelectButton);
    PadButton(SDL_CONTROLLER_BUTTON_A);
    ASSERT_TRUE(StepUntil([&] { return Rt().ActiveSceneName() == "GamePlay"; }, 300));
    ASSERT_NE(game::GamePlayManager::Instance(), nullptr);
    EXPECT_EQ(game::GamePlayManager::Instance()->levelIndex, 0);

    // Start pauses, B resumes.
    Steps(2);
    PadButton(SDL_CONTROLLER_BUTTON_START);
    ASSERT_TRUE(Shown(content::dialogs::kPause));
    EXPECT_EQ(FocusedPath(), content::dialogs::kPauseResume);
    PadButton(SDL_CONTROLLER_BUTTON_B);
    EXPECT_FALSE(Shown(content::dialogs::kPause));
}

TEST_F(NoPointerWindow, APadPlugsInAndOutWhileTheLevelPlays) {
    Begin("GamePlay", 0);
    Steps(2);
    engine::VirtualInput& input = Rt().Input();
    auto* leftStick =
        Rt().FindPath("Canvas/RoboticArmControls/LeftStick")->GetComponent<engine::Joystick>();
    auto* rightStick =
        Rt().FindPath("Canvas/RoboticArmControls/RightStick")->GetComponent<engine::Joystick>();
    PlugPad();

    // The pad's sticks push the arm's on-screen sticks, the trigger holds WELD.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -1.0f);
    pad->Axis(SDL_CONTROLLER_AXIS_RIGHTY, -1.0f);  // up
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
    Steps(2);
    EXPECT_FLOAT_EQ(leftStick->Stick().x, -1.0f);
    EXPECT_FLOAT_EQ(rightStick->Stick().y, 1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("ArmBase"), -1.0f);
    EXPECT_FLOAT_EQ(input.GetAxis("SecondArm"), 1.0f);
    EXPECT_TRUE(input.GetButton("Fire1"));
    EXPECT_FALSE(input.GetButton("Fire2"));
    // Inside the dead zone a stick rests.
    pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, -0.15f);
    Steps(1);
    EXPECT_EQ(leftStick->Stick(), engine::Vec2(0.0f));

    // Pulled out with the trigger and a stick held: everything it held lets go.
    pad->Unplug();
    ASSERT_TRUE(StepUntil([&] { return game->Pads().Connected() == 0; }, 10));
    Steps(1);
    EXPECT_FALSE(input.GetButton("Fire1"));
    EXPECT_EQ(rightStick->Stick(), engine::Vec2(0.0f));
    EXPECT_FLOAT_EQ(input.GetAxis("SecondArm"), 0.0f);

    // Plugged in again, it plays on.
    PlugPad();
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true);
    Steps(2);
    EXPECT_TRUE(input.GetButton("Fire2"));
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, false);
    Steps(2);
    EXPECT_FALSE(input.GetButton("Fire2"));
}

TEST_F(NoPointerWindow, AGamepadPlaysLevelZeroToItsAppreciationDialog) {
    // A player's first play: the station's controls come first, with GOT IT in focus.
    firstPlayHelp = true;
    Begin("GamePlay", 0);
    ASSERT_TRUE(Shown(content::controls_help::kPanel));
    EXPECT_EQ(FocusedPath(), content::controls_help::kDone);
    // The keys it names are the window's key map's.
    const auto keysOf = [&](const std::string& control) {
        for (int i = 0; i < content::controls_help::kRows; ++i) {
            const std::string row = content::controls_help::kRowPrefix + std::to_string(i);
            if (Rt().FindPath(row + "/Control")->GetComponent<engine::TextLabel>()->text ==
                control) {
                return Rt().FindPath(row + "/Keys")->GetComponent<engine::TextLabel>()->text;
            }
        }
        return std::string("(no row)");
    };
    EXPECT_EQ(keysOf("WELD, held"), "SPACE");
    EXPECT_EQ(keysOf("Left stick, left / right"), "A / D");
    EXPECT_EQ(keysOf("Right stick, up / down"), "UP / DOWN");
    EXPECT_EQ(keysOf("Lifter's right stick, up"), "T");
    EXPECT_EQ(keysOf("PAUSE"), "ESCAPE");
    PlugPad();
    // The bot decides as it always does; its hands are the pad.
    bot::Autoplay player(std::make_unique<PadHands>(*pad, *game));
    const bool praised = StepUntil(
        [&] {
            player.BeforeFrame(Rt());
            return Shown(content::dialogs::kAppreciation);
        },
        2400);
    ASSERT_TRUE(praised) << "frame " << Rt().FrameCount() << ", welds " << player.WeldsSeen();
    EXPECT_FALSE(Shown(content::controls_help::kPanel)) << "A put the controls away";
    EXPECT_EQ(player.WeldsSeen(), 3);
    // The dialog is the keys' and the pad's now: A continues.
    Steps(1);
    EXPECT_EQ(FocusedPath(), content::dialogs::kAppreciationContinue);
    PadButton(SDL_CONTROLLER_BUTTON_A);
    EXPECT_FALSE(Shown(content::dialogs::kAppreciation));
}

TEST_F(NoPointerWindow, TheShouldersSweepTheTestBenchsSlidersToItsEndAndSteerOnTheDrive) {
    Begin("GamePlay", 5);
    Steps(2);
    PlugPad();
    auto* bench = Rt().FindComponent<game::Level6>();
    ASSERT_NE(bench, nullptr);
    engine::Slider& fuel = *bench->fuelSlider;
    engine::Slider& air = *bench->airSlider;
    const float fuelBefore = fuel.Value();
    const float airBefore = air.Value();
    const int countBefore = bench->count;
    // Held, the left shoulder sweeps the upper slider to an end and back; the lower one rests.
    pad->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    Steps(150);  // 2.5 s: over a whole sweep
    pad->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    Steps(1);
    EXPECT_NE(fuel.Value(), fuelBefore);
    EXPECT_EQ(air.Value(), airBefore);
    EXPECT_GE(bench->count - countBefore, 16) << "each frame's move is a change the bench counts";
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Steps(10);
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false);
    EXPECT_NE(air.Value(), airBefore);
    EXPECT_TRUE(StepUntil([&] { return Shown(content::dialogs::kAppreciation); }, 300))
        << "the bench passed on the pad alone";

    // The drive: the triggers are its pedals, the shoulders its steering.
    pad.reset();
    game.reset();
    Begin("GamePlay", 6);
    Steps(2);
    PlugPad();
    vehicle::CarController* car = nullptr;
    for (vehicle::CarController* c : Rt().FindComponents<vehicle::CarController>()) {
        if (c->canControl) car = c;
    }
    ASSERT_NE(car, nullptr);
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, true);
    pad->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, true);
    Steps(3);
    EXPECT_FLOAT_EQ(car->Throttle(), 1.0f);
    EXPECT_FLOAT_EQ(car->Steering(), -1.0f);
    EXPECT_FALSE(Rt().Input().GetButton("Fire1")) << "while a car drives, the trigger is its pedal";
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, false);
    pad->Button(SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false);
    pad->Trigger(SDL_CONTROLLER_AXIS_TRIGGERLEFT, true);
    pad->Button(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, true);
    Steps(3);
    EXPECT_FLOAT_EQ(car->Throttle(), 0.0f);
    EXPECT_FLOAT_EQ(car->Brake(), 1.0f);
    EXPECT_FLOAT_EQ(car->Steering(), 1.0f);
}

TEST_F(NoPointerWindow, TheFocusRingShowsRoundTheFocusedButtonOnceAKeyIsUsed) {
    Begin(fe::kMenuScene, std::nullopt, true, 1280, 720);
    Steps(2);
    const auto ringAt = [&] {
        const engine::Button* b = game->Focus().Focused();
        if (b == nullptr) return false;
        game->Render();
        int w = 0;
        int h = 0;
        const std::vector<std::uint8_t> px = game->GetWindow().ReadBackBuffer(&w, &h);
        const frontend::PixelRect r = game->Layout().RectOf(*b);
        const int y = static_cast<int>(r.Center().y);
        // Left of the button, clear of its own outline: the ring's light blue.
        for (int x = static_cast<int>(r.min.x) - 9; x <= static_cast<int>(r.min.x) - 3; ++x) {
            const std::uint8_t* p = &px[(static_cast<std::size_t>(y) * w + x) * 4];
            if (p[0] > 90 && p[0] < 150 && p[1] > 200 && p[2] > 230) return true;
        }
        return false;
    };
    ASSERT_EQ(FocusedPath(), fe::kPlayButton);
    EXPECT_FALSE(ringAt()) << "the pointer's player sees no ring";
    Key(SDL_SCANCODE_UP);  // nothing above PLAY: the focus stays, and shows
    EXPECT_EQ(FocusedPath(), fe::kPlayButton);
    EXPECT_TRUE(game->FocusShown());
    EXPECT_TRUE(ringAt());
}

}  // namespace
