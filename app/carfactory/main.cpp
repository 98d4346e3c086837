// The game's executable. With --headless it runs the frame loop with no window: fixed frame
// time, scripted input, a JSON dump. Otherwise it plays in a window where there is a display,
// and falls back to the headless run where there is none.
//
// Built twice: `carfactory-window` with the window, and `carfactory` without it, which hands a
// run that wants the window over to `carfactory-window` beside it (same arguments, same
// process). The window's libraries and everything they pull in take several milliseconds to
// load: a headless run, which is most runs (tests, the bot, benchmarks), never loads them.
#include <unistd.h>
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <string_view>
#include <system_error>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "frontend/headless/HeadlessRunner.h"
#include "frontend/headless/InputScript.h"
#ifdef CARFACTORY_WITH_WINDOW
#include "frontend/window/WindowRunner.h"
#endif
#include "packages/adsdk/AdSdk.h"

namespace {

// A count of frames: digits only, so that "-1" is refused instead of wrapping to a huge count.
const CLI::Validator kFrameCount(
    [](std::string& text) -> std::string {
        const bool digits = !text.empty() && text.size() <= 15 &&
                            std::all_of(text.begin(), text.end(),
                                        [](unsigned char c) { return std::isdigit(c) != 0; });
        return digits ? std::string() : "wants a whole number of frames, 0 or more";
    },
    "N");

// Seconds of one frame: a finite number above 0 and at most one second.
const CLI::Validator kFrameTime(
    [](std::string& text) -> std::string {
        const char* begin = text.c_str();
        char* end = nullptr;
        const double seconds = std::strtod(begin, &end);
        if (end == begin || *end != '\0' || !std::isfinite(seconds) || seconds <= 0.0 ||
            seconds > 1.0) {
            return "wants seconds above 0 and at most 1";
        }
        return {};
    },
    "SECONDS");

// "WIDTHxHEIGHT" with nothing before, between or after; each 64 to 16384.
bool ParseWindowSize(const std::string& text, int* width, int* height) {
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    auto number = [](std::string_view digits, int* out) {
        if (digits.empty() || digits.size() > 5) return false;
        int value = 0;
        for (char c : digits) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        *out = value;
        return value >= 64 && value <= 16384;
    };
    const std::string_view view(text);
    return number(view.substr(0, x), width) && number(view.substr(x + 1), height);
}

// A folder a replay may start in: missing or empty, so that the run starts from nothing, as
// the recorded one did, and nobody's own settings and save are written over.
bool EmptyOrMissingFolder(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::exists(path, ec)) return !ec;
    return std::filesystem::is_directory(path, ec) && std::filesystem::is_empty(path, ec) && !ec;
}

#if !defined(CARFACTORY_WITH_WINDOW) && !defined(__EMSCRIPTEN__)
// Replaces this process with the window build beside this executable, found through the
// running executable itself (never through PATH or the arguments). Returns only on failure,
// with the reason.
std::string RunWindowBuild(char** argv) {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "cannot find the running executable: " + ec.message();
    const std::filesystem::path window = self.parent_path() / "carfactory-window";
    ::execv(window.c_str(), argv);
    return "cannot start " + engine::Printable(window.string()) + ": " + std::strerror(errno);
}
#endif

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"carfactory: build a car station by station"};
    frontend::HeadlessOptions options;
    bool headless = false;
    int level = -1;
    std::string autoplay;
    std::string screenshot;
    std::string windowSize = "1280x720";
    app.add_flag("--headless", headless, "run with no window (fixed frame time, scripted input)");
    CLI::Option* sceneOption =
        app.add_option("--scene", options.scene, "start in this scene instead of build index 0");
    CLI::Option* levelOption =
        app.add_option("--level", level,
                       "selected level index, 0 to 6, as the main menu sets it (-1: none chosen)")
            ->check(CLI::Range(-1, 6));
    CLI::Option* framesOption =
        app.add_option("--frames", options.frames, "number of frames to run")
            ->check(kFrameCount)
            ->capture_default_str();
    [[maybe_unused]] CLI::Option* frameTimeOption =
        app.add_option("--frame-time", options.frameTime,
                       "seconds per frame, above 0 and at most 1")
            ->check(kFrameTime)
            ->capture_default_str();
    app.add_option("--input", options.inputPath, "input script: per frame, input and UI events");
    CLI::Option* autoplayOption =
        app.add_option("--autoplay", autoplay,
                       "let the bot play the menus, stations, dialogs and the mission: direct "
                       "(the default: through the virtual input and clicks by object path) or "
                       "touch (with pointer presses on the screen alone)")
            ->expected(0, 1)
            ->default_str("direct")
            ->check(CLI::IsMember({"direct", "touch"}));
    app.add_option("--dump", options.dumpPath, "write a JSON dump of the scene at the end");
    CLI::Option* seedOption =
        app.add_option("--seed", options.seed, "random seed")->capture_default_str();
    app.add_option("--data-dir", options.dataDir, "folder for settings, save file and log")
        ->default_str(engine::Platform::DefaultDataPath());
    app.add_option("--screenshot", screenshot,
                   "window: run --frames frames of --frame-time, write a PNG of the window, exit");
    adsdk::Network adNetwork = adsdk::Network::House;
    CLI::Option* adsOption =
        app.add_option("--ads", adNetwork,
                       "ad network: house (our own cards, with latency and no-fill), test (always "
                       "fills at once) or none (no ad ever fills)")
            ->transform(CLI::CheckedTransformer(
                std::map<std::string, adsdk::Network>{{"house", adsdk::Network::House},
                                                      {"test", adsdk::Network::Test},
                                                      {"none", adsdk::Network::None}}))
            ->default_str("house");
    app.add_option("--window-size", windowSize, "window: width x height in pixels")
        ->capture_default_str();
    std::string record;
    app.add_option("--record", record,
                   "window: write the session to this file as an input script, which a "
                   "headless run with --input replays");
    bool hideUi = false;
    app.add_flag("--hide-ui", hideUi,
                 "window: draw the 3D view alone, without the controls (pictures, the icon)");
    app.set_version_flag("--version", std::string("carfactory ") + CARFACTORY_VERSION,
                         "print the version and exit");
    std::string controlsHelp = "auto";
    app.add_option("--controls-help", controlsHelp,
                   "show a station's controls the first time it plays: on, off, or auto (in a "
                   "window a player plays, without --input or --screenshot)")
        ->check(CLI::IsMember({"on", "off", "auto"}))
        ->capture_default_str();
    std::string quality = "auto";
    [[maybe_unused]] CLI::Option* qualityOption =
        app.add_option("--quality", quality,
                       "window: low, high, or auto (high, lowering the 3D resolution to hold 60 "
                       "fps); left out, the one picked in the settings, else auto")
            ->check(CLI::IsMember({"low", "high", "auto"}))
            ->capture_default_str();
#ifdef __EMSCRIPTEN__
    int framesPerDraw = 1;
    app.add_option("--frames-per-draw", framesPerDraw,
                   "game frames in each of the browser's animation frames, the last drawn")
        ->check(CLI::Range(1, 64))
        ->capture_default_str();
#endif
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    int windowWidth = 0;
    int windowHeight = 0;
    if (!ParseWindowSize(windowSize, &windowWidth, &windowHeight)) {
        std::cerr << "carfactory: --window-size wants WIDTHxHEIGHT, each 64 to 16384, not \""
                  << engine::Printable(windowSize) << "\"\n";
        return 2;
    }
    if (!record.empty() && headless) {
        std::cerr << "carfactory: --record records a session in the window; leave out "
                     "--headless\n";
        return 2;
    }
    // A recorded session replays as it was played: its head names the scene, level, seed, ads
    // and bot the command line leaves out, it runs to its last frame, and it starts from an
    // empty data folder. A script that cannot be read is refused by the run itself.
    if (!options.inputPath.empty()) {
        frontend::InputScript script;
        std::string ignored;
        if (frontend::InputScript::ParseFile(options.inputPath, &script, &ignored) &&
            !script.Session().Empty()) {
            const frontend::InputSession& session = script.Session();
            if (session.scene && sceneOption->count() == 0) options.scene = *session.scene;
            if (session.level && levelOption->count() == 0) level = *session.level;
            if (session.seed && seedOption->count() == 0) options.seed = *session.seed;
            if (session.ads && adsOption->count() == 0) {
                adNetwork = *session.ads == "test"   ? adsdk::Network::Test
                            : *session.ads == "none" ? adsdk::Network::None
                                                     : adsdk::Network::House;
            }
            if (session.autoplay && autoplayOption->count() == 0) autoplay = "direct";
            if (framesOption->count() == 0) options.frames = script.LastFrame();
            const std::string dataDir =
                options.dataDir.empty() ? engine::Platform::DefaultDataPath() : options.dataDir;
            if (!EmptyOrMissingFolder(dataDir)) {
                std::cerr << "carfactory: a recorded session replays from an empty data folder, "
                             "and "
                          << engine::Printable(dataDir)
                          << " is not one: give --data-dir a new folder\n";
                return 2;
            }
        }
    }
    if (level >= 0) options.level = level;
    // The ad SDK goes in before any scene, so the first ads manager finds it set up.
    const auto registerScenes = [&](engine::Runtime& rt) {
        content::InstallAds(rt, adNetwork, options.seed);
        content::RegisterBuildOrder(rt);
    };
    options.autoplay = autoplayOption->count() > 0 || autoplay == "direct";
    options.touch = options.autoplay && autoplay == "touch";
    options.controlsHelp = controlsHelp == "on";
    if (headless) {
        if (!screenshot.empty()) {
            std::cerr << "carfactory: --screenshot needs the window; leave out --headless\n";
            return 2;
        }
        return frontend::RunHeadless(options, registerScenes, std::cout);
    }

#ifdef __EMSCRIPTEN__
    // In the browser the page is the window; the frame loop goes on after main returns.
    frontend::WindowOptions window;
    window.run = options;
    window.frameLimit = framesOption->count() > 0;
    window.fixedFrameTime = frameTimeOption->count() > 0;
    frontend::ParseRenderQuality(quality, &window.quality);
    // Given on the page's address, it holds over the player's stored choice, as in a window.
    window.qualityGiven = qualityOption->count() > 0;
    window.hideUi = hideUi;
    window.framesPerDraw = framesPerDraw;
    (void)windowWidth;
    (void)windowHeight;
    (void)screenshot;
    return frontend::RunInBrowser(window, registerScenes, std::cerr);
#elif !defined(CARFACTORY_WITH_WINDOW)
    const std::string noWindowBuild = RunWindowBuild(argv);
    if (!record.empty()) {
        std::cerr << "carfactory: no window to record in: " << noWindowBuild << "\n";
        return 1;
    }
    if (!screenshot.empty()) {
        std::cerr << "carfactory: no window for the screenshot: " << noWindowBuild << "\n";
        return 1;
    }
    std::cerr << "carfactory: no window (" << noWindowBuild << "); running headless\n";
    return frontend::RunHeadless(options, registerScenes, std::cout);
#else
    frontend::WindowOptions window;
    window.window.width = windowWidth;
    window.window.height = windowHeight;
    window.run = options;
    // A player at the window meets each station's controls once; a script or a picture does not.
    window.run.controlsHelp =
        controlsHelp == "on" ||
        (controlsHelp == "auto" && options.inputPath.empty() && screenshot.empty());
    // A screenshot is a picture of a fixed number of fixed frames, the same on every machine.
    window.frameLimit = framesOption->count() > 0 || !screenshot.empty();
    window.fixedFrameTime = frameTimeOption->count() > 0 || !screenshot.empty();
    window.screenshotPath = screenshot;
    frontend::ParseRenderQuality(quality, &window.quality);
    // Given, it holds over the player's stored choice; left out, the stored choice is used.
    window.qualityGiven = qualityOption->count() > 0;
    window.hideUi = hideUi;
    window.recordPath = record;
    if (!options.scene.empty()) window.recordSession.scene = options.scene;
    if (options.level) window.recordSession.level = *options.level;
    window.recordSession.seed = options.seed;
    window.recordSession.ads = adNetwork == adsdk::Network::Test   ? "test"
                               : adNetwork == adsdk::Network::None ? "none"
                                                                   : "house";
    // The direct bot's play is not the window's input: the replay plays it again. The touch
    // bot's fingers are window events, recorded as they come.
    window.recordSession.autoplay = options.autoplay && !options.touch;
    // A screenshot needs no screen: with no display it renders offscreen.
    if (!screenshot.empty() && !frontend::DisplayAvailable()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    }
    if (!record.empty() && !frontend::DisplayAvailable()) {
        std::cerr << "carfactory: no display to record in ($DISPLAY and $WAYLAND_DISPLAY are "
                     "unset)\n";
        return 1;
    }
    if (!frontend::DisplayAvailable()) {
        std::cerr << "carfactory: no display ($DISPLAY and $WAYLAND_DISPLAY are unset); "
                     "running headless\n";
        return frontend::RunHeadless(options, registerScenes, std::cout);
    }
    std::string noWindow;
    const std::optional<int> code =
        frontend::RunWindowed(window, registerScenes, std::cout, std::cerr, &noWindow);
    if (code) return *code;
    if (!record.empty()) {
        std::cerr << "carfactory: cannot open a window to record in: " << noWindow << "\n";
        return 1;
    }
    if (!screenshot.empty()) {
        std::cerr << "carfactory: no window for the screenshot: " << noWindow << "\n";
        return 1;
    }
    std::cerr << "carfactory: cannot open a window (" << noWindow << "); running headless\n";
    return frontend::RunHeadless(options, registerScenes, std::cout);
#endif
}
