// A session played in the window, recorded with its frame times, replays headless to the same
// dump. The window runs on the offscreen video driver; the player's mouse and keys and the
// touch bot's fingers are all events in the queue the window polls.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "frontend/headless/Dump.h"
#include "frontend/window/WindowEvents.h"
#include "frontend/window/WindowRunner.h"
#include "tests/tools/RunProcess.h"

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A game controller as SDL sees one plugged in, every button and axis of the standard layout.
class VirtualPad {
public:
    VirtualPad() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "recorded pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        if (index >= 0) {
            instance_ = SDL_JoystickGetDeviceInstanceID(index);
            joystick_ = SDL_JoystickOpen(index);
        }
        Axis(SDL_CONTROLLER_AXIS_TRIGGERLEFT, -1.0f);
        Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1.0f);
    }
    ~VirtualPad() {
        if (joystick_ != nullptr) SDL_JoystickClose(joystick_);
        for (int i = 0; i < SDL_NumJoysticks() && instance_ >= 0; ++i) {
            if (SDL_JoystickGetDeviceInstanceID(i) == instance_) SDL_JoystickDetachVirtual(i);
        }
    }
    bool Ready() const { return joystick_ != nullptr; }
    void Button(SDL_GameControllerButton b, bool down) {
        SDL_JoystickSetVirtualButton(joystick_, b, down ? 1 : 0);
    }
    // -1 to 1; a stick's y is down-positive, as the hardware reports it.
    void Axis(SDL_GameControllerAxis a, float value) {
        SDL_JoystickSetVirtualAxis(
            joystick_, a, static_cast<Sint16>(value < 0 ? value * 32768.0f : value * 32767.0f));
    }

private:
    SDL_JoystickID instance_ = -1;
    SDL_Joystick* joystick_ = nullptr;
};

class RecordWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The offscreen window never has the keyboard's focus; a pad is heard all the same.
        ::setenv("SDL_JOYSTICK_ALLOW_BACKGROUND_EVENTS", "1", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-record-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
    }
    void TearDown() override {
        pad.reset();
        game.reset();
        engine::Log::SetEchoToStderr(true);
        fs::remove_all(dir);
    }

    // Level 0 in a window of `width` x `height`, recorded, with the touch bot playing: its
    // fingers are window events like the player's own.
    void Open(int width, int height) {
        frontend::WindowOptions o;
        o.run.scene = "GamePlay";
        o.run.level = 0;
        o.run.dataDir = (dir / "window-data").string();
        o.run.dumpPath = (dir / "window.json").string();
        o.run.autoplay = true;
        o.run.touch = true;
        o.window.width = width;
        o.window.height = height;
        // Frames are played, not drawn: what is recorded is input, not pictures.
        o.screenshotPath = (dir / "shot.png").string();
        o.recordPath = (dir / "session.txt").string();
        o.recordSession.scene = "GamePlay";
        o.recordSession.level = 0;
        o.recordSession.seed = 1;
        o.recordSession.ads = "house";
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        // The scenes and the house ads, as the game's executable sets them up.
        const auto scenes = [](engine::Runtime& rt) {
            content::InstallAds(rt, adsdk::Network::House, 1);
            content::RegisterBuildOrder(rt);
        };
        ASSERT_EQ(game->Prepare(scenes, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        game->Start();
    }

    // The mouse at a point in drawing pixels (origin bottom-left, y up).
    void Push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    void PushMouse(Uint32 type, engine::Vec2 pixel) {
        Push(frontend::MouseEvent(game->GetWindow(), type, pixel));
    }
    void PushKey(SDL_Scancode key, bool down) {
        Push(frontend::KeyEvent(game->GetWindow(), key, down));
    }
    engine::Vec2 CentreOf(const char* path) {
        engine::SceneObject* o = game->Rt().FindPath(path);
        EXPECT_NE(o, nullptr) << path;
        auto* control = o != nullptr ? o->GetComponent<engine::UIControl>() : nullptr;
        return control != nullptr ? game->Layout().RectOf(*control).Center() : engine::Vec2(0);
    }
    // The station's three weld points are done: its objective says so.
    bool Welded() {
        engine::SceneObject* o = game->Rt().FindPath("Canvas/ObjectiveText");
        auto* label = o != nullptr ? o->GetComponent<engine::TextLabel>() : nullptr;
        return label != nullptr && label->text.starts_with("Welding done!");
    }

    // Plays level 0 with uneven frame times (as a real window runs, a stall among them), the
    // player's mouse and keys joining in at set frames: the mouse sweeps across the screen,
    // Space is tapped and W held, Escape pauses and the mouse presses RESUME on the
    // dialog. Goes on until the station is welded and a little beyond.
    void Play(const std::function<void(int)>& also = {}) {
        const engine::Vec2 size = game->GetWindow().DrawableSize();
        int after = -1;
        for (int frame = 1; frame <= 1500 && after != 0; ++frame) {
            if (also) also(frame);
            if (frame >= 10 && frame < 30) {
                PushMouse(SDL_MOUSEMOTION, size * (0.2f + 0.03f * static_cast<float>(frame - 10)));
            }
            if (frame == 40) PushKey(SDL_SCANCODE_W, true);
            if (frame == 55) PushKey(SDL_SCANCODE_W, false);
            if (frame == 5) {
                PushKey(SDL_SCANCODE_SPACE, true);
                PushKey(SDL_SCANCODE_SPACE, false);
            }
            if (frame == 120) {
                PushKey(SDL_SCANCODE_ESCAPE, true);
                PushKey(SDL_SCANCODE_ESCAPE, false);
            }
            if (frame == 135) {
                paused = paused || game->Rt().TimeScale() == 0.0f;
                const engine::Vec2 resume = CentreOf(content::dialogs::kPauseResume);
                PushMouse(SDL_MOUSEMOTION, resume);
                PushMouse(SDL_MOUSEBUTTONDOWN, resume);
            }
            if (frame == 137)
                PushMouse(SDL_MOUSEBUTTONUP, CentreOf(content::dialogs::kPauseResume));
            if (frame == 140) resumed = game->Rt().TimeScale() > 0.0f;
            // Between 8 and 25 ms a frame, and a tenth of a second now and then.
            const float seconds =
                frame % 97 == 0 ? 0.1f
                                : 0.008f + 0.017f * static_cast<float>((frame * 37) % 100) / 100.0f;
            ASSERT_TRUE(game->Step(seconds)) << game->Bot().Failure();
            if (after < 0 && Welded()) after = 60;
            if (after > 0) --after;
        }
    }

    // Replays the recording headless, as a developer given the file would, and returns the
    // dump it wrote.
    std::string Replay() {
        const test::ProcessResult r = test::RunProcess(
            {std::string(CARFACTORY_BIN_DIR) + "/carfactory", "--headless", "--input",
             (dir / "session.txt").string(), "--data-dir", (dir / "replay-data").string(), "--dump",
             (dir / "replay.json").string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return ReadFile(dir / "replay.json");
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
    std::unique_ptr<VirtualPad> pad;
    bool paused = false;
    bool resumed = false;
};

TEST_F(RecordWindow, ALevelPlayedWithPointerAndKeysReplaysHeadlessToTheSameDump) {
    Open(1280, 720);
    Play();
    EXPECT_TRUE(Welded());
    EXPECT_TRUE(paused) << "Escape paused the level";
    EXPECT_TRUE(resumed) << "the mouse pressed RESUME";
    ASSERT_TRUE(frontend::WriteDump(game->Rt(), (dir / "window.json").string()));
    const std::uint64_t frames = game->Frames();
    EXPECT_GT(frames, 300u);
    game.reset();  // the recording names its last frame as the window closes

    const std::string session = ReadFile(dir / "session.txt");
    for (const char* line :
         {"session scene GamePlay\n", "session level 0\n", "\n1 frametime ", "97 frametime 0.1\n",
          " focus back\n", " focus update\n", " press Fire1\n", " axis FirstArm 1\n", " down -1 ",
          " up -1 ", " down 1 ", " move 1 ", " pointer "}) {
        EXPECT_NE(session.find(line), std::string::npos) << line;
    }
    EXPECT_NE(session.find("\n" + std::to_string(frames) + " frametime "), std::string::npos)
        << "the last frame is named";

    const std::string window = ReadFile(dir / "window.json");
    EXPECT_NE(window.find("Welding done!"), std::string::npos);
    EXPECT_EQ(Replay(), window);
}

}  // namespace

// In a window of another size (controls laid out on it, anchors at its own edges) the
// pointer lines press on a screen of the window's size, which the head names.
TEST_F(RecordWindow, AWindowOfAnotherSizeReplaysOnAScreenOfItsSize) {
    Open(1000, 640);
    Play();
    EXPECT_TRUE(Welded());
    ASSERT_TRUE(frontend::WriteDump(game->Rt(), (dir / "window.json").string()));
    game.reset();
    EXPECT_NE(ReadFile(dir / "session.txt").find("\nsession window 1000 640\n"), std::string::npos);
    EXPECT_EQ(Replay(), ReadFile(dir / "window.json"));
}

// A game controller joins in: its left stick pushes the arm's on-screen stick, its right
// trigger welds, Start pauses and A presses RESUME in the pause dialog; all of it replays.
TEST_F(RecordWindow, WhatAGamepadDoesReplaysToo) {
    Open(1280, 720);
    pad = std::make_unique<VirtualPad>();
    ASSERT_TRUE(pad->Ready()) << SDL_GetError();
    bool padPaused = false;
    Play([&](int frame) {
        if (frame == 20) pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.8f);
        if (frame == 50) pad->Axis(SDL_CONTROLLER_AXIS_LEFTX, 0.0f);
        if (frame == 60) pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 1.0f);
        if (frame == 70) pad->Axis(SDL_CONTROLLER_AXIS_TRIGGERRIGHT, -1.0f);
        if (frame == 200) pad->Button(SDL_CONTROLLER_BUTTON_START, true);
        if (frame == 202) pad->Button(SDL_CONTROLLER_BUTTON_START, false);
        if (frame == 210) padPaused = game->Rt().TimeScale() == 0.0f;
        if (frame == 215) pad->Button(SDL_CONTROLLER_BUTTON_A, true);
        if (frame == 217) pad->Button(SDL_CONTROLLER_BUTTON_A, false);
    });
    EXPECT_EQ(game->Pads().Connected(), 1u);
    EXPECT_TRUE(Welded());
    EXPECT_TRUE(padPaused) << "Start paused the level";
    ASSERT_TRUE(frontend::WriteDump(game->Rt(), (dir / "window.json").string()));
    pad.reset();
    game.reset();
    const std::string session = ReadFile(dir / "session.txt");
    for (const char* line : {" stick Canvas/RoboticArmControls/LeftStick ", " focus press\n"}) {
        EXPECT_NE(session.find(line), std::string::npos) << line;
    }
    EXPECT_EQ(Replay(), ReadFile(dir / "window.json"));
}

// A recording is the player's own input: a window run with an input script of its own, or a
// recording that cannot be written, is refused before anything runs.
TEST_F(RecordWindow, ARecordingWithAScriptOrNowhereToGoIsRefused) {
    std::ofstream(dir / "script.txt") << "1 press Fire1\n";
    struct Case {
        std::string input;
        std::string record;
        const char* said;
    };
    for (const Case& c :
         {Case{(dir / "script.txt").string(), (dir / "session.txt").string(),
               "--record records the player's own input; it takes no --input"},
          Case{"", (dir / "missing" / "session.txt").string(), "no recording: cannot write"}}) {
        frontend::WindowOptions o;
        o.run.scene = "GamePlay";
        o.run.dataDir = (dir / "data").string();
        o.run.inputPath = c.input;
        o.recordPath = c.record;
        frontend::WindowGame refused(std::move(o));
        std::ostringstream err;
        EXPECT_EQ(refused.Prepare(content::RegisterBuildOrder, err), 2);
        EXPECT_NE(err.str().find(c.said), std::string::npos) << err.str();
    }
    EXPECT_FALSE(fs::exists(dir / "session.txt"));
}
