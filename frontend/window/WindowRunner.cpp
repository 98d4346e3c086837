#include "frontend/window/WindowRunner.h"

#include <SDL.h>
#include "frontend/window/Gl.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif
#include <string_view>
#include <system_error>
#include <thread>

#include "content/LevelDialogs.h"
#include "engine/core/Log.h"
#include "engine/input/KeyCodes.h"
#include "engine/input/VirtualInput.h"
#include "engine/platform/Platform.h"
#include "engine/render/Camera.h"
#include "engine/storage/StoredSettings.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/MapView.h"
#include "frontend/window/WindowEvents.h"
#include "game/flow/MainMenu.h"
#include "game/persistence/PlayerSettings.h"

namespace frontend {
namespace {

bool EnvSet(const char* name) {
    const char* v = std::getenv(name);
    return v != nullptr && *v != '\0';
}

// The frame time the loop aims at when the display does not pace it.
constexpr double kPacedFrameSeconds = 1.0 / 60.0;
// Swaps faster than this did not wait for the display, whatever the driver said.
constexpr double kUnpacedSwapSeconds = 0.002;

// While it lives, `watcher` (or nobody) is told of the writes into the virtual input: the
// recording takes the window's own writes, and not what the controls and the game write when
// the window's pointer or keys reach them, which the replay does again by itself.
class Watching {
public:
    Watching(engine::VirtualInput& input, engine::InputWatcher* watcher)
        : input_(input), before_(input.Watcher()) {
        input.Watch(watcher);
    }
    ~Watching() { input_.Watch(before_); }
    Watching(const Watching&) = delete;
    Watching& operator=(const Watching&) = delete;

private:
    engine::VirtualInput& input_;
    engine::InputWatcher* before_;
};

}  // namespace

bool DisplayAvailable() {
    if (EnvSet("DISPLAY") || EnvSet("WAYLAND_DISPLAY")) return true;
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    return driver != nullptr && std::string_view(driver) == "offscreen";
}

WindowGame::WindowGame(WindowOptions options)
    : options_(std::move(options)),
      autoplay_(options_.run.touch ? std::make_unique<bot::Autoplay>(botScreen_)
                                   : std::make_unique<bot::Autoplay>()) {}

void WindowGame::BotScreen::Push(std::uint32_t type, std::int64_t finger, engine::Vec2 at,
                                 engine::Vec2 from) {
    SDL_Event e = FingerEvent(*game_.window_, type, kBotTouchDevice, finger, at, from);
    if (SDL_PushEvent(&e) != 1) {
        engine::Log::Error(std::string("touch bot: a touch event was not queued: ") +
                           SDL_GetError());
    }
    game_.PumpEvents();
}

void WindowGame::BotScreen::Down(engine::Runtime&, std::int64_t finger, engine::Vec2 at) {
    at_.push_back({finger, at});
    Push(SDL_FINGERDOWN, finger, at, at);
}

void WindowGame::BotScreen::Move(engine::Runtime&, std::int64_t finger, engine::Vec2 at) {
    for (auto& [id, last] : at_) {
        if (id != finger) continue;
        Push(SDL_FINGERMOTION, finger, at, last);
        last = at;
    }
}

void WindowGame::BotScreen::Up(engine::Runtime&, std::int64_t finger, engine::Vec2 at) {
    for (auto it = at_.begin(); it != at_.end(); ++it) {
        if (it->first != finger) continue;
        const engine::Vec2 last = it->second;
        at_.erase(it);
        Push(SDL_FINGERUP, finger, at, last);
        return;
    }
}

WindowGame::~WindowGame() {
    // Drawing resources go before the context they live in; the log file closes with the run.
    ui_.reset();
    scene_.reset();
    window_.reset();
    if (runtime_) engine::Log::SetFile("");
}

int WindowGame::Prepare(const std::function<void(engine::Runtime&)>& registerScenes,
                        std::ostream& err) {
    const HeadlessOptions& run = options_.run;
    if (!run.inputPath.empty()) {
        std::string error;
        if (!InputScript::ParseFile(run.inputPath, &script_, &error)) {
            err << "carfactory: input script refused: " << error << "\n";
            return 2;
        }
        if (const std::optional<engine::Vec2> window = script_.Session().window) {
            scriptScreen_.size = *window;
            scriptScreen_.sized = true;
        }
    }
    if (!(run.frameTime > 0.0f)) {
        err << "carfactory: the frame time must be above 0\n";
        return 2;
    }
    if (!options_.recordPath.empty()) {
        if (!run.inputPath.empty()) {
            err << "carfactory: --record records the player's own input; it takes no --input\n";
            return 2;
        }
        std::string error;
        if (!recorder_.Open(options_.recordPath, &error)) {
            err << "carfactory: no recording: " << error << "\n";
            return 2;
        }
    }

    // The dump carries the log; a long session in a window without one keeps none in memory.
    if (!run.dumpPath.empty()) engine::Log::StartCapture();
    engine::RuntimeOptions ro;
    ro.dataDir = run.dataDir;
    ro.seed = run.seed;
    ro.writeInBackground = true;
    // A player in front of the window wants links opened; scripted and screenshot runs do not.
    ro.openAddresses = !options_.frameLimit && options_.screenshotPath.empty();
    ro.controlsOnFirstPlay = run.controlsHelp;
    runtime_ = std::make_unique<engine::Runtime>(ro);
    registerScenes(*runtime_);

    startBuildIndex_ = run.buildIndex;
    if (!run.scene.empty()) {
        startBuildIndex_ = runtime_->BuildIndexOf(run.scene);
        if (startBuildIndex_ < 0) {
            err << "carfactory: no scene named \"" << run.scene << "\"\n";
            return 2;
        }
    }
    if (startBuildIndex_ < 0 || startBuildIndex_ >= runtime_->SceneCount()) {
        err << "carfactory: no scene at build index " << startBuildIndex_ << "\n";
        return 2;
    }
    return 0;
}

namespace {

RenderQuality FromSetting(game::PlayerSettings::Quality q) {
    switch (q) {
        case game::PlayerSettings::Quality::Low:
            return RenderQuality::Low;
        case game::PlayerSettings::Quality::High:
            return RenderQuality::High;
        case game::PlayerSettings::Quality::Auto:
            break;
    }
    return RenderQuality::Auto;
}

}  // namespace

bool WindowGame::Open(std::string* error) {
    window_ = Window::Open(options_.window, error);
    if (!window_) return false;
    engine::StoredSettings& settings = runtime_->Settings();
    storedQuality_ = static_cast<int>(game::PlayerSettings::GetQuality(settings));
    if (!options_.qualityGiven) {
        options_.quality = FromSetting(static_cast<game::PlayerSettings::Quality>(storedQuality_));
    }
    vsyncThrottles_ = window_->HasVsync();
    // The first scene is built while the drawing programs are made, each on a core of its
    // own: neither needs the other, and both come before the first picture. The scene's
    // build is the runtime's work alone; the programs', the driver's.
#ifdef __EMSCRIPTEN__
    LoadFirstScene();
#else
    std::thread loader;
    try {
        loader = std::thread([this] { LoadFirstScene(); });
    } catch (const std::system_error&) {
        LoadFirstScene();  // no thread to be had: before the programs, then
    }
#endif
    scene_ = std::make_unique<SceneRenderer>();
    ui_ = std::make_unique<UiRenderer>();
    const bool drawing = scene_->Init(options_.quality, error) && ui_->Init(error);
    std::string padError;
    const bool pads = drawing && pads_.Open(&padError);
#ifndef __EMSCRIPTEN__
    if (loader.joinable()) loader.join();
#endif
    if (!drawing) {
        ui_.reset();
        scene_.reset();
        window_.reset();
        return false;
    }
    if (!pads) std::cerr << "carfactory: no game controllers: " << padError << "\n";
    return true;
}

void WindowGame::OpenAudio() {
    // Opened after the first picture is up: finding the sound device takes a while, and a
    // screenshot has no sound to play.
    audioTried_ = true;
    if (!options_.screenshotPath.empty()) return;
    std::string audioError;
    if (!audio_.Open(&audioError)) {
        std::cerr << "carfactory: no sound: " << audioError << "\n";
    }
}

void WindowGame::LoadFirstScene() {
    if (firstSceneLoaded_) return;
    firstSceneLoaded_ = true;
    engine::Runtime& rt = *runtime_;
    engine::Log::SetFile(rt.GetPlatform().PersistentDataPath() + "/carfactory.log");
    if (options_.run.level) game::MainMenu::selectedLevelIndex = *options_.run.level;
    rt.LoadSceneNow(rt.SceneName(startBuildIndex_));
    frame_.Gather(rt);
}

void WindowGame::Start() {
    engine::Runtime& rt = *runtime_;
    LoadFirstScene();
    FollowSettings();
    SizeCameras();
    focus_.Update(rt, Layout());
    // From here on what the keys and the pad do to the focus is recorded; the looks after each
    // frame are not (the replay takes them itself).
    InputSession session = options_.recordSession;
    session.window = window_->DrawableSize();
    recorder_.Start(session);
    if (recorder_.IsOpen()) {
        focus_.Watch(&recorder_);
        pads_.Record(&recorder_);
    }
}

void WindowGame::FollowSettings() {
    engine::StoredSettings& settings = runtime_->Settings();
    if (settingsRead_ && settings.Version() == settingsVersion_) return;
    settingsRead_ = true;
    settingsVersion_ = settings.Version();

    audio_.SetVolume(static_cast<float>(game::PlayerSettings::Volume(settings)) / 100.0f);
    keys_.Bind(settings);

    // The quality the renderer was opened with was the stored one, or the command line's,
    // which holds until the player picks another in the settings.
    const auto stored = static_cast<int>(game::PlayerSettings::GetQuality(settings));
    if (stored != storedQuality_) {
        storedQuality_ = stored;
        const RenderQuality wanted =
            FromSetting(static_cast<game::PlayerSettings::Quality>(stored));
        if (wanted != scene_->Quality()) {
            // The shaders and the shadow map are made for one quality: a new renderer is made for
            // the other (the old one goes first, so both never hold their images at once).
            const RenderQuality before = scene_->Quality();
            std::string error;
            scene_ = std::make_unique<SceneRenderer>();
            if (!scene_->Init(wanted, &error)) {
                engine::Log::Error("quality " + std::to_string(stored) + " not taken up: " + error);
                scene_ = std::make_unique<SceneRenderer>();
                scene_->Init(before, &error);
            }
        }
    }

    // Pictures have the size they were asked for.
    if (options_.screenshotPath.empty()) {
        std::string error;
        const bool on = game::PlayerSettings::FullScreen(settings);
        if (!window_->SetFullScreen(on, &error) && !fullScreenRefused_) {
            fullScreenRefused_ = true;
            engine::Log::Error("full screen not available: " + error);
        }
    }
}

PixelRect WindowGame::MapViewport(const MapView& map) const {
    const float inset = UiRenderer::kFrameWidth * Layout().Scale();
    PixelRect r = Layout().RectOf(*map.image);
    r.min += engine::Vec2(inset);
    r.max -= engine::Vec2(inset);
    return r;
}

void WindowGame::SizeCameras() {
    // Cameras turn screen points into rays with the size of what they draw to: the screen's
    // camera the window, the map's camera its image.
    const MapView map = FindMapView(*runtime_, frame_);
    if (engine::Camera* main = SceneRenderer::MainCamera(frame_, map.camera)) {
        main->viewportSize = window_->DrawableSize();
    }
    if (map.camera != nullptr) {
        map.camera->viewportSize = glm::max(MapViewport(map).Size(), engine::Vec2(1.0f));
    }
}

void WindowGame::PointerEvent(InputCommand::Verb verb, std::int64_t id, engine::Vec2 at) {
    engine::Runtime& rt = *runtime_;
    const UiLayout layout = Layout();
    if (verb == InputCommand::Verb::Cancel) {
        recorder_.Cancel();
    } else {
        recorder_.Pointer(verb, id, at, layout.WindowSize());
    }
    const Watching quiet(rt.Input(), nullptr);
    switch (verb) {
        case InputCommand::Verb::Down:
            pointer_.Down(rt, layout, id, at);
            break;
        case InputCommand::Verb::Move:
            pointer_.Move(rt, layout, id, at);
            break;
        case InputCommand::Verb::Up:
            pointer_.Up(rt, layout, id, at);
            break;
        default:
            pointer_.ReleaseAll(rt, layout);
            break;
    }
}

void WindowGame::PumpEvents() {
    engine::Runtime& rt = *runtime_;
    engine::VirtualInput& input = rt.Input();
    const Watching watching(input, recorder_.IsOpen() ? &recorder_ : nullptr);
    using Verb = InputCommand::Verb;
    const UiLayout layout = Layout();
    const engine::Vec2 drawable = window_->DrawableSize();
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        switch (e.type) {
            case SDL_QUIT:
                closeRequested_ = true;
                break;
            case SDL_WINDOWEVENT:
                if (e.window.event == SDL_WINDOWEVENT_CLOSE) closeRequested_ = true;
                if (e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                    // Keys and touches let go while we are away would otherwise stay held.
                    keys_.ReleaseAll();
                    PointerEvent(Verb::Cancel, 0, {});
                    mouseDown_ = false;
                    fingersDown_ = 0;
                    input.SetButton(engine::VirtualInput::kPointerButton, false);
                }
                break;
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (e.type == SDL_KEYDOWN && input.KeyWanted()) {
                    // A key binding waits for its key: Return, the arrows and Escape too.
                    if (e.key.repeat == 0 && engine::keys::Name(e.key.keysym.scancode) != "") {
                        recorder_.Typed(e.key.keysym.scancode);
                        input.TypeKey(e.key.keysym.scancode);
                    }
                    break;
                }
                if (e.type == SDL_KEYDOWN &&
                    FocusKey(e.key.keysym.scancode, (e.key.keysym.mod & KMOD_SHIFT) != 0,
                             e.key.repeat != 0)) {
                    break;
                }
                if (e.key.repeat == 0)
                    keys_.KeyChanged(e.key.keysym.scancode, e.type == SDL_KEYDOWN);
                if (e.type == SDL_KEYDOWN && e.key.repeat == 0 &&
                    e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) {
                    recorder_.Key("escape");
                    const Watching quiet(input, nullptr);
                    content::PauseFromKey(rt);
                }
                break;
            case SDL_MOUSEMOTION: {
                if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers report themselves
                const engine::Vec2 p = window_->ToPixels(static_cast<float>(e.motion.x),
                                                         static_cast<float>(e.motion.y));
                mouseMotion_ += p - mouse_;
                mouse_ = p;
                PointerEvent(Verb::Move, engine::ScreenPointer::kMouse, p);
                break;
            }
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP: {
                if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) {
                    break;
                }
                const bool down = e.type == SDL_MOUSEBUTTONDOWN;
                if (down) focusShown_ = false;
                mouse_ = window_->ToPixels(static_cast<float>(e.button.x),
                                           static_cast<float>(e.button.y));
                mouseDown_ = down;
                input.SetButton(engine::VirtualInput::kPointerButton, down || fingersDown_ > 0);
                PointerEvent(down ? Verb::Down : Verb::Up, engine::ScreenPointer::kMouse, mouse_);
                break;
            }
            case SDL_FINGERDOWN:
            case SDL_FINGERMOTION:
            case SDL_FINGERUP: {
                // Finger positions come as fractions of the window, y down.
                const engine::Vec2 p(e.tfinger.x * drawable.x, (1.0f - e.tfinger.y) * drawable.y);
                const std::int64_t id = static_cast<std::int64_t>(e.tfinger.fingerId);
                if (e.type == SDL_FINGERMOTION) {
                    // Only a finger on the camera's drag surface turns it: a second finger on
                    // a stick or a button moves too, and must not.
                    if (pointer_.Drags(id)) {
                        mouseMotion_ +=
                            engine::Vec2(e.tfinger.dx * drawable.x, -e.tfinger.dy * drawable.y);
                    }
                    PointerEvent(Verb::Move, id, p);
                } else if (e.type == SDL_FINGERDOWN) {
                    focusShown_ = false;
                    ++fingersDown_;
                    PointerEvent(Verb::Down, id, p);
                } else {
                    fingersDown_ = std::max(fingersDown_ - 1, 0);
                    PointerEvent(Verb::Up, id, p);
                }
                mouse_ = p;
                input.SetButton(engine::VirtualInput::kPointerButton,
                                mouseDown_ || fingersDown_ > 0);
                break;
            }
            case SDL_CONTROLLERDEVICEADDED:
            case SDL_CONTROLLERDEVICEREMOVED:
            case SDL_CONTROLLERBUTTONDOWN:
            case SDL_CONTROLLERBUTTONUP:
                if (pads_.Event(e, rt, layout, focus_)) focusShown_ = true;
                break;
            default:
                break;
        }
    }
}

bool WindowGame::FocusKey(int scancode, bool shift, bool repeat) {
    engine::Runtime& rt = *runtime_;
    if (scancode == SDL_SCANCODE_ESCAPE) {
        // With no way back on the screen, Escape is the game's own (the menu's exit dialog,
        // the level's pause).
        if (repeat || !focus_.Back(rt)) return false;
        focus_.Update(rt, Layout());
        return true;
    }
    if (focus_.Playing() || focus_.Focused() == nullptr) return false;
    const UiLayout layout = Layout();
    switch (scancode) {
        case SDL_SCANCODE_LEFT:
            focus_.Step(layout, engine::FocusStep::Left);
            break;
        case SDL_SCANCODE_RIGHT:
            focus_.Step(layout, engine::FocusStep::Right);
            break;
        case SDL_SCANCODE_UP:
            focus_.Step(layout, engine::FocusStep::Up);
            break;
        case SDL_SCANCODE_DOWN:
            focus_.Step(layout, engine::FocusStep::Down);
            break;
        case SDL_SCANCODE_TAB:
            focus_.Step(layout, shift ? engine::FocusStep::Previous : engine::FocusStep::Next);
            break;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            if (!repeat && focus_.Press(rt)) focus_.Update(rt, layout);
            break;
        default:
            return false;
    }
    focusShown_ = true;
    return true;
}

void WindowGame::FeedInput() {
    engine::VirtualInput& input = runtime_->Input();
    const Watching watching(input, recorder_.IsOpen() ? &recorder_ : nullptr);
    input.SetPointerPosition(mouse_);
    input.SetAxis(engine::VirtualInput::kPointerX,
                  mouseMotion_.x * engine::VirtualInput::kPointerAxisPerPixel);
    input.SetAxis(engine::VirtualInput::kPointerY,
                  mouseMotion_.y * engine::VirtualInput::kPointerAxisPerPixel);
    mouseMotion_ = engine::Vec2(0.0f);
    keys_.Apply(*runtime_);
    pads_.Apply(*runtime_, Layout(), focus_, frame_.controls, keys_, pointer_, lastFrameSeconds_);
    if (pads_.MovedFocus()) focusShown_ = true;
}

bool WindowGame::Step(float realSeconds) {
    const Uint64 stepBegin = SDL_GetPerformanceCounter();
    engine::Runtime& rt = *runtime_;
    recorder_.BeginFrame(frames_ + 1, realSeconds, window_->DrawableSize());
    PumpEvents();
    FeedInput();
    SizeCameras();
    ++frames_;
    // A script's pointer lines press on this window, or on the screen a recording names.
    if (!scriptScreen_.sized) scriptScreen_.size = window_->DrawableSize();
    scriptScreen_.pointer = &pointer_;
    scriptScreen_.focus = &focus_;
    script_.Apply(rt, frames_, &scriptScreen_);
    if (options_.run.autoplay) {
        autoplay_->BeforeFrame(rt);
        if (autoplay_->Failed()) {
            std::cerr << "carfactory: the touch bot gave up before frame " << frames_ << "\n";
            botGaveUp_ = true;
            return false;
        }
    }
    // A replayed recording runs on the frame times it was played at.
    const float seconds = scriptScreen_.frameTime.value_or(realSeconds);
    recorder_.Flush();
    rt.Frame(seconds);
    FollowSettings();
    frame_.Gather(rt);
    focus_.Watch(nullptr);
    focus_.Update(rt, Layout());
    if (recorder_.IsOpen()) focus_.Watch(&recorder_);
    lastFrameSeconds_ = seconds;
    // A screenshot is one picture of the last frame: the frames before it are played, not
    // drawn (nobody watches them, and drawing is most of a frame's cost on software GL).
#ifdef __EMSCRIPTEN__
    const bool shown = options_.screenshotPath.empty() && drawStep_;
#else
    const bool shown = options_.screenshotPath.empty();
#endif
    if (shown) Render();
    audio_.Update(rt, frame_.sounds, seconds);
    workSeconds_ += static_cast<double>(SDL_GetPerformanceCounter() - stepBegin) /
                    static_cast<double>(SDL_GetPerformanceFrequency());
    if (shown) window_->Swap();
    if (!audioTried_) OpenAudio();
    return !closeRequested_ && !rt.QuitRequested();
}

void WindowGame::Render() {
    SizeCameras();
    const engine::Vec2 size = window_->DrawableSize();
    const MapView map = FindMapView(*runtime_, frame_);
    scene_->DrawMain(frame_, SceneRenderer::MainCamera(frame_, map.camera),
                     PixelRect{{0, 0}, size});
    if (options_.hideUi) return;
    if (map.camera != nullptr) scene_->DrawInset(frame_, map.camera, MapViewport(map));
    ui_->Draw(*runtime_, frame_.controls, Layout(), pointer_, lastFrameSeconds_, map.image,
              focusShown_ ? focus_.Focused() : nullptr);
}

bool WindowGame::SaveScreenshot(const std::string& path, std::string* error) {
    Render();
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> pixels = window_->ReadBackBuffer(&width, &height);
    // The run ends with the picture: the 3D view's images go before it is packed and written.
    scene_->ReleaseImages();
    return WritePng(path, width, height, std::move(pixels), error);
}

int WindowGame::Run(std::ostream& out) {
    const HeadlessOptions& run = options_.run;
    Uint64 last = SDL_GetPerformanceCounter();
    const Uint64 runBegin = last;
    const double ticks = static_cast<double>(SDL_GetPerformanceFrequency());
    float dt = run.frameTime;
    double sleptSeconds = 0.0;
    while (!(options_.frameLimit && frames_ >= run.frames)) {
        const Uint64 begin = SDL_GetPerformanceCounter();
        if (!options_.fixedFrameTime && frames_ > 0) {
            dt = static_cast<float>(static_cast<double>(begin - last) / ticks);
            dt = std::clamp(dt, 1e-4f, kMaxFrameSeconds);
        }
        if (frames_ > 0 && options_.screenshotPath.empty()) {
            // The time since the last frame began, less what the loop slept: the frame's whole
            // cost, with the rasteriser's work for it (the swap waits for that).
            scene_->FrameTook(
                static_cast<float>(static_cast<double>(begin - last) / ticks - sleptSeconds),
                vsyncThrottles_ ? 1.3f : 1.0f);
        }
        sleptSeconds = 0.0;
        last = begin;
        if (!Step(dt)) break;
        if (options_.fixedFrameTime) continue;  // scripted runs go as fast as they can
        const double spent = static_cast<double>(SDL_GetPerformanceCounter() - begin) / ticks;
        if (vsyncThrottles_) {
            // Some drivers accept a swap interval and then do not wait; pace those ourselves.
            fastFrames_ = spent < kUnpacedSwapSeconds ? fastFrames_ + 1 : 0;
            if (fastFrames_ > 30) vsyncThrottles_ = false;
        } else if (spent < kPacedFrameSeconds) {
            const Uint64 sleepBegin = SDL_GetPerformanceCounter();
            SDL_Delay(static_cast<Uint32>((kPacedFrameSeconds - spent) * 1000.0));
            sleptSeconds = static_cast<double>(SDL_GetPerformanceCounter() - sleepBegin) / ticks;
        }
    }

    script_.ReportUnreached();
    recorder_.Close();
    const double wall = static_cast<double>(SDL_GetPerformanceCounter() - runBegin) / ticks;
    if (options_.frameLimit && options_.screenshotPath.empty() && frames_ > 0 && wall > 0.0) {
        out << "window: " << frames_ << " frames in " << wall << " s ("
            << static_cast<double>(frames_) / wall << " fps; "
            << 1000.0 * workSeconds_ / static_cast<double>(frames_)
            << " ms of work a frame before the swap), 3D view at "
            << static_cast<int>(scene_->RenderScale() * 100.0f + 0.5f) << "% of the window, "
            << scene_->ShadowPasses() << " shadow passes\n";
    }
    if (!options_.screenshotPath.empty()) {
        std::string error;
        if (!SaveScreenshot(options_.screenshotPath, &error)) {
            std::cerr << "carfactory: screenshot not written: " << error << "\n";
            return 1;
        }
        const engine::Vec2 size = window_->DrawableSize();
        out << "screenshot " << options_.screenshotPath << " (" << size.x << "x" << size.y
            << ") after " << frames_ << " frames, " << scene_->SurfacesDrawn()
            << " surfaces drawn\n";
    }
    if (!run.dumpPath.empty() && !WriteDump(*runtime_, run.dumpPath)) return 1;
    return botGaveUp_ ? 1 : 0;
}

std::optional<int> RunWindowed(const WindowOptions& options,
                               const std::function<void(engine::Runtime&)>& registerScenes,
                               std::ostream& out, std::ostream& err, std::string* noWindow) {
    WindowGame game(options);
    if (const int code = game.Prepare(registerScenes, err); code != 0) return code;
    if (!game.Open(noWindow)) return std::nullopt;
    game.Start();
    return game.Run(out);
}

#ifdef __EMSCRIPTEN__
bool WindowGame::BrowserStep(float dt) {
    const std::uint64_t loads = runtime_->SceneLoadCount();
    const bool more = Step(dt) && !(options_.frameLimit && frames_ >= options_.run.frames);
    // Each scene the run passes through, as it is entered, in the headless run's words.
    if (runtime_->SceneLoadCount() != loads) {
        std::cout << "scene \"" << runtime_->ActiveSceneName() << "\" at frame " << frames_
                  << std::endl;
    }
    return more;
}

void WindowGame::BrowserFrame() {
    if (browserEnded_) return;
    const double now = emscripten_get_now() / 1000.0;
    float dt = options_.run.frameTime;
    const int steps = std::max(options_.framesPerDraw, 1);
    if (frames_ > 0) {
        const double took = now - lastBrowserFrame_;
        if (!options_.fixedFrameTime) {
            dt = std::clamp(static_cast<float>(took / steps), 1e-4f, kMaxFrameSeconds);
        }
        // The animation frame comes at the display's refresh, as a paced swap does.
        scene_->FrameTook(static_cast<float>(took), 1.3f);
    }
    lastBrowserFrame_ = now;
    window_->ScaleBackingStore(scene_->BackingScale());
    bool more = true;
    for (int i = 0; i < steps && more; ++i) {
        drawStep_ = i + 1 == steps;
        more = BrowserStep(dt);
    }
    drawStep_ = true;
    if (!more) EndInBrowser();
}

bool WindowGame::StepFrames(int frames) {
    for (int i = 0; i < frames && !browserEnded_; ++i) {
        if (!BrowserStep(options_.run.frameTime)) EndInBrowser();
    }
    return !browserEnded_;
}

void WindowGame::EndInBrowser() {
    browserEnded_ = true;
    emscripten_cancel_main_loop();
    script_.ReportUnreached();
    const HeadlessOptions& run = options_.run;
    int code = botGaveUp_ ? 1 : 0;
    if (!run.dumpPath.empty() && !WriteDump(*runtime_, run.dumpPath)) code = 1;
    PrintSummary(*runtime_, std::cout);
    std::cout << "carfactory: the run ended after " << frames_ << " frames (exit code " << code
              << "; " << 1000.0 * workSeconds_ / static_cast<double>(std::max<std::uint64_t>(frames_, 1))
              << " ms of work a frame, 3D view at "
              << static_cast<int>(scene_->RenderScale() * 100.0f + 0.5f) << "% of the window"
              << (scene_->Lean() ? ", lean shading)" : ")") << std::endl;
    EM_ASM({
        if (Module.carfactoryEnded) Module.carfactoryEnded($0, $1);
    }, code, static_cast<double>(frames_));
}

namespace {
// Lives as long as the page: the browser calls its frames after main has returned.
WindowGame* browserGame = nullptr;
}  // namespace

int RunInBrowser(const WindowOptions& options,
                 const std::function<void(engine::Runtime&)>& registerScenes, std::ostream& err) {
    auto* game = new WindowGame(options);
    browserGame = game;
    if (const int code = game->Prepare(registerScenes, err); code != 0) return code;
    std::string noWindow;
    if (!game->Open(&noWindow)) {
        err << "carfactory: no WebGL 2 here: " << noWindow << "\n";
        return 1;
    }
    game->Start();
    std::cout << "scene \"" << game->Rt().ActiveSceneName() << "\" at frame 0" << std::endl;
    emscripten_set_main_loop_arg([](void* g) { static_cast<WindowGame*>(g)->BrowserFrame(); },
                                 game, 0, 0);
    return 0;
}
#endif

}  // namespace frontend

#ifdef __EMSCRIPTEN__
// What the page (and a test driving it) asks of the running game.
extern "C" {

// Runs `frames` frames at the fixed frame time with the page's loop paused; 1 while the run
// goes on, 0 once it has ended.
EMSCRIPTEN_KEEPALIVE int carfactory_step(int frames) {
    if (frontend::browserGame == nullptr || frames < 0 || frames > 100000) return 0;
    return frontend::browserGame->StepFrames(frames) ? 1 : 0;
}

// Whether the object at `path` is active in the scene (1), inactive (0) or missing (-1).
EMSCRIPTEN_KEEPALIVE int carfactory_active(const char* path) {
    if (frontend::browserGame == nullptr || path == nullptr) return -1;
    const engine::SceneObject* o = frontend::browserGame->Rt().FindPath(path);
    if (o == nullptr) return -1;
    return o->ActiveInHierarchy() ? 1 : 0;
}

// Where a finger goes on the shown control at `path` to push it to (x, y) (a stick; 0, 0 is
// a button's centre), found as the touch bot finds it: into Module.carfactoryPoint as
// fractions of the canvas, y down. 0 when no shown control is there.
EMSCRIPTEN_KEEPALIVE int carfactory_touch_point(const char* path, float x, float y) {
    if (frontend::browserGame == nullptr || path == nullptr || !std::isfinite(x) ||
        !std::isfinite(y)) {
        return 0;
    }
    frontend::WindowGame& game = *frontend::browserGame;
    const engine::SceneObject* o = game.Rt().FindPath(path);
    const engine::UIControl* control = o ? o->GetComponent<engine::UIControl>() : nullptr;
    if (control == nullptr || !o->ActiveInHierarchy() || !control->Shown()) return 0;
    const engine::UiLayout layout = game.Layout();
    const engine::Vec2 at = bot::TouchHands::StickPoint(
        layout.RectOf(*control), engine::Vec2(std::clamp(x, -1.0f, 1.0f), std::clamp(y, -1.0f, 1.0f)));
    const engine::Vec2 size = layout.WindowSize();
    EM_ASM({ Module.carfactoryPoint = Array.of($0, $1); }, at.x / size.x, 1.0 - at.y / size.y);
    return 1;
}

}  // extern "C"
#endif
