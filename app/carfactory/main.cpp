// The game's executable. With --headless it runs the frame loop with no window: fixed frame
// time, scripted input, a JSON dump. Otherwise it plays in a window where there is a display,
// and falls back to the headless run where there is none.
#include <CLI/CLI.hpp>
#include <cstdlib>
#include <iostream>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "frontend/headless/HeadlessRunner.h"
#include "frontend/window/WindowRunner.h"
#include "packages/adsdk/AdSdk.h"

int main(int argc, char** argv) {
    CLI::App app{"carfactory: build a car station by station"};
    frontend::HeadlessOptions options;
    bool headless = false;
    int level = -1;
    bool autoplay = false;
    std::string screenshot;
    std::string windowSize = "1280x720";
    app.add_flag("--headless", headless, "run with no window (fixed frame time, scripted input)");
    app.add_option("--scene", options.scene, "start in this scene instead of build index 0");
    app.add_option("--level", level, "selected level index (0 to 6), as the main menu sets it")
        ->check(CLI::Range(0, 1000));
    CLI::Option* framesOption =
        app.add_option("--frames", options.frames, "number of frames to run")
            ->capture_default_str();
    CLI::Option* frameTimeOption =
        app.add_option("--frame-time", options.frameTime, "seconds per frame")
            ->capture_default_str();
    app.add_option("--input", options.inputPath, "input script: per frame, input and UI events");
    app.add_flag("--autoplay", autoplay, "let the bot play (today: it welds)");
    app.add_option("--dump", options.dumpPath, "write a JSON dump of the scene at the end");
    app.add_option("--seed", options.seed, "random seed")->capture_default_str();
    app.add_option("--data-dir", options.dataDir, "folder for settings, save file and log")
        ->default_str(engine::Platform::DefaultDataPath());
    app.add_option("--screenshot", screenshot,
                   "window: run --frames frames of --frame-time, write a PNG of the window, exit");
    adsdk::Network adNetwork = adsdk::Network::House;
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
    std::string quality = "auto";
    app.add_option("--quality", quality,
                   "window: low, high, or auto (high, lowering the 3D resolution to hold 60 fps)")
        ->check(CLI::IsMember({"low", "high", "auto"}))
        ->capture_default_str();
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (level >= 0) options.level = level;
    // The ad SDK goes in before any scene, so the first ads manager finds it set up.
    const auto registerScenes = [&](engine::Runtime& rt) {
        content::InstallAds(rt, adNetwork, options.seed);
        content::RegisterBuildOrder(rt);
    };
    options.autoplay = autoplay;
    if (headless) {
        if (!screenshot.empty()) {
            std::cerr << "carfactory: --screenshot needs the window; leave out --headless\n";
            return 2;
        }
        return frontend::RunHeadless(options, registerScenes, std::cout);
    }

    frontend::WindowOptions window;
    window.run = options;
    if (std::sscanf(windowSize.c_str(), "%dx%d", &window.window.width, &window.window.height) !=
            2 ||
        window.window.width < 64 || window.window.height < 64) {
        std::cerr << "carfactory: --window-size wants WIDTHxHEIGHT, each at least 64\n";
        return 2;
    }
    // A screenshot is a picture of a fixed number of fixed frames, the same on every machine.
    window.frameLimit = framesOption->count() > 0 || !screenshot.empty();
    window.fixedFrameTime = frameTimeOption->count() > 0 || !screenshot.empty();
    window.screenshotPath = screenshot;
    frontend::ParseRenderQuality(quality, &window.quality);
    // A screenshot needs no screen: with no display it renders offscreen.
    if (!screenshot.empty() && !frontend::DisplayAvailable()) {
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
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
    if (!screenshot.empty()) {
        std::cerr << "carfactory: no window for the screenshot: " << noWindow << "\n";
        return 1;
    }
    std::cerr << "carfactory: cannot open a window (" << noWindow << "); running headless\n";
    return frontend::RunHeadless(options, registerScenes, std::cout);
}
