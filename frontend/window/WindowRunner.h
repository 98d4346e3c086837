#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <optional>
#include <string>

#include "bot/Autoplay.h"
#include "bot/TouchHands.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/ScreenFocus.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/HeadlessRunner.h"
#include "frontend/headless/InputScript.h"
#include "frontend/headless/SessionRecorder.h"
#include "frontend/window/AudioMixer.h"
#include "frontend/window/Gamepad.h"
#include "frontend/window/KeyboardMap.h"
#include "frontend/window/Layout.h"
#include "frontend/headless/MapView.h"
#include "frontend/window/SceneRenderer.h"
#include "frontend/window/UiRenderer.h"
#include "frontend/window/Window.h"

namespace frontend {

/// How a windowed run goes; the scene, level, input script, seed, data folder and dump are
/// the headless runner's.
struct WindowOptions {
    HeadlessOptions run;
    /// Stop after `run.frames` frames; otherwise run until the window closes or the game quits.
    bool frameLimit = false;
    /// Step each frame by `run.frameTime` instead of the real frame time.
    bool fixedFrameTime = false;
    /// After the last frame, write the picture on screen to this PNG file.
    std::string screenshotPath;
    WindowConfig window;
    /// What the 3D view spends: `Auto` lowers its resolution to hold 60 frames a second
    /// (never in screenshots, which must come out the same on every machine).
    RenderQuality quality = RenderQuality::Auto;
    /// `quality` was given on the command line: it holds over the player's stored choice until
    /// the player makes another in the settings.
    bool qualityGiven = false;
    /// Draw the 3D view alone, without the controls and the map (pictures such as the icon).
    bool hideUi = false;
    /// Write the session as an input script to this file while it plays (no input script of
    /// its own), starting with `recordSession`.
    std::string recordPath;
    InputSession recordSession;
    /// In the browser: game frames run in each animation frame, the last of them drawn (a test
    /// plays the whole game in minutes on a software rasteriser; 1 plays at the display's rate).
    int framesPerDraw = 1;
};

/// Longest real frame time a frame is given (a stalled window must not throw the game ahead).
constexpr float kMaxFrameSeconds = 0.1f;

/// Whether a window can be shown here: $DISPLAY or $WAYLAND_DISPLAY is set, or the offscreen
/// video driver was asked for explicitly (SDL_VIDEODRIVER=offscreen).
bool DisplayAvailable();

/// The game in a window: the same frame code as the headless runner (script input, then one
/// frame), plus the window's own input (pointer and touch through the UI event layer, keys
/// into virtual input), drawing of the scene and the UI, and sound.
class WindowGame {
public:
    explicit WindowGame(WindowOptions options);
    ~WindowGame();
    WindowGame(const WindowGame&) = delete;
    WindowGame& operator=(const WindowGame&) = delete;

    /// Checks the options, makes the runtime and registers the scenes; nothing is shown yet.
    /// Returns 0, or 2 with the reason on `err` (a malformed script, an unknown scene).
    int Prepare(const std::function<void(engine::Runtime&)>& registerScenes, std::ostream& err);
    /// Opens the window, the drawing and the sound, and builds the first scene meanwhile (on a
    /// thread of its own, joined before it returns); false with the reason when no window can
    /// be opened (the game then has not started).
    bool Open(std::string* error);
    /// Starts the game in the window with the first scene; call once, after Prepare and Open.
    void Start();

    /// One frame of `realSeconds`: window events, input, the frame, drawing. False once the
    /// loop should end (the window was closed or the game quit).
    bool Step(float realSeconds);
#ifdef __EMSCRIPTEN__
    /// One frame of the browser's animation frame, its time from the browser's clock; at the
    /// end (frame limit, game quit) it stops the browser's loop and writes the dump.
    void BrowserFrame();
    /// Runs `frames` frames at once, between two of the page's (its own loop paused): a test
    /// puts its touches down between them, frame by frame. False once the run has ended.
    bool StepFrames(int frames);
#endif
    /// Steps frames until the end (frame limit, window closed, game quit), then writes the
    /// screenshot and the dump when asked. Returns the process exit code.
    int Run(std::ostream& out);

    /// Draws the current state into the back buffer without running a frame.
    void Render();
    /// Draws the current state and writes it to a PNG file.
    bool SaveScreenshot(const std::string& path, std::string* error);

    engine::Runtime& Rt() { return *runtime_; }
    const Window& GetWindow() const { return *window_; }
    /// The UI layout of the window as it is now.
    UiLayout Layout() const { return UiLayout(window_->DrawableSize()); }
    /// Frames stepped so far.
    std::uint64_t Frames() const { return frames_; }
    /// Whether the window was closed.
    bool CloseRequested() const { return closeRequested_; }
    /// The focus of a player without a pointer, as of the last frame.
    const engine::ScreenFocus& Focus() const { return focus_; }
    /// Whether the focus ring shows: after a key or the pad moved or pressed the focus, until
    /// the pointer is used again.
    bool FocusShown() const { return focusShown_; }
    /// The game controllers.
    const GamepadMap& Pads() const { return pads_; }
    /// The sound, as the mixer has played it.
    const AudioMixer& Audio() const { return audio_; }
    /// What the 3D view spends now.
    RenderQuality Quality() const { return scene_->Quality(); }
    /// The bot playing (with `run.autoplay`).
    const bot::Autoplay& Bot() const { return *autoplay_; }
    /// Touch bot: SDL's touch device id of its fingers' events.
    static constexpr std::int64_t kBotTouchDevice = 0x626f74;

private:
    /// The touch bot's screen: each press, move and release of a finger becomes an SDL touch
    /// event pushed into the queue the window polls, in the window's own fractions, and is
    /// handled at once by the window's own event loop (PumpEvents), as a player's finger is.
    class BotScreen : public bot::TouchScreen {
    public:
        explicit BotScreen(WindowGame& game) : game_(game) {}
        engine::UiLayout Layout() const override { return game_.Layout(); }
        void Down(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override;
        void Move(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override;
        void Up(engine::Runtime& rt, std::int64_t finger, engine::Vec2 at) override;
        bool Holds(const engine::UIControl& control) const override {
            return game_.pointer_.Holds(control);
        }

    private:
        void Push(std::uint32_t type, std::int64_t finger, engine::Vec2 at, engine::Vec2 from);

        WindowGame& game_;
        std::vector<std::pair<std::int64_t, engine::Vec2>> at_;  // where each finger is down
    };

    void PumpEvents();
    // A key going down on a screen with buttons in focus (menus, dialogs): the arrows and Tab
    // move the focus, Return presses it, Escape presses the way back. True when it was taken.
    bool FocusKey(int scancode, bool shift, bool repeat);
    // A pointer event of the window (Down, Move, Up, or Cancel for all), recorded as a line of
    // its own: what the controls do with it is replayed by that line, not by what they set.
    void PointerEvent(InputCommand::Verb verb, std::int64_t id, engine::Vec2 at);
    // Takes up the player's settings (volume, quality, full screen, key bindings) when the
    // stored settings changed since the last look.
    void FollowSettings();
    void OpenAudio();
    /// The first scene's build and gathering: the runtime's work alone, never the window's.
    void LoadFirstScene();
    void FeedInput();
    void SizeCameras();
    // Where the map camera draws: its image, inside the frame.
    PixelRect MapViewport(const MapView& map) const;

    WindowOptions options_;
    InputScript script_;
    ScriptScreen scriptScreen_;
    SessionRecorder recorder_;
    BotScreen botScreen_{*this};
    std::unique_ptr<bot::Autoplay> autoplay_;
    bool botGaveUp_ = false;
    std::unique_ptr<engine::Runtime> runtime_;
    int startBuildIndex_ = 0;
    std::unique_ptr<Window> window_;
    std::unique_ptr<SceneRenderer> scene_;
    std::unique_ptr<UiRenderer> ui_;
    AudioMixer audio_;
    engine::ScreenPointer pointer_;
    FrameScene frame_;  // gathered once after each frame; valid until the next one runs
    bool audioTried_ = false;
    bool firstSceneLoaded_ = false;
    double workSeconds_ = 0.0;  // frame work so far, for the closing figure
    KeyboardMap keys_;
    GamepadMap pads_;
    engine::ScreenFocus focus_;
    bool focusShown_ = false;
    engine::Vec2 mouse_{0, 0};
    engine::Vec2 mouseMotion_{0, 0};
    bool mouseDown_ = false;
    int fingersDown_ = 0;
    bool closeRequested_ = false;
    bool vsyncThrottles_ = false;
    int fastFrames_ = 0;
    float lastFrameSeconds_ = 1.0f / 60.0f;
    std::uint64_t frames_ = 0;
    std::uint64_t settingsVersion_ = 0;
    bool settingsRead_ = false;
    int storedQuality_ = -1;  // the stored quality last taken up
    bool fullScreenRefused_ = false;
#ifdef __EMSCRIPTEN__
    double lastBrowserFrame_ = 0.0;
    bool drawStep_ = true;  // whether Step draws the frame it runs
    bool browserEnded_ = false;
    /// Runs one frame of `dt`, naming the scene it enters; false once the run should end.
    bool BrowserStep(float dt);
    void EndInBrowser();
#endif
};

/// Runs the game in a window to the end. Returns nullopt when no window could be opened here
/// (with the reason in `noWindow`; nothing has run), else the exit code. Refusals of the
/// options go to `err`, the screenshot's line to `out`.
#ifdef __EMSCRIPTEN__
/// Starts the game on the page's canvas, the browser's animation frame driving it; returns at
/// once (0), or 2 when the options are refused and 1 when there is no WebGL 2, with the reason
/// on `err`.
int RunInBrowser(const WindowOptions& options,
                 const std::function<void(engine::Runtime&)>& registerScenes, std::ostream& err);
#endif

std::optional<int> RunWindowed(const WindowOptions& options,
                               const std::function<void(engine::Runtime&)>& registerScenes,
                               std::ostream& out, std::ostream& err, std::string* noWindow);

}  // namespace frontend
