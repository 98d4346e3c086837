// The game's executable. With --headless it runs the frame loop with no window: fixed frame
// time, scripted input, a JSON dump; the window frontend joins it later.
#include <CLI/CLI.hpp>
#include <iostream>

#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "frontend/headless/HeadlessRunner.h"

int main(int argc, char** argv) {
    CLI::App app{"carfactory: build a car station by station"};
    frontend::HeadlessOptions options;
    bool headless = false;
    int level = -1;
    bool autoplay = false;
    app.add_flag("--headless", headless, "run with no window (fixed frame time, scripted input)");
    app.add_option("--scene", options.scene, "start in this scene instead of build index 0");
    app.add_option("--level", level, "selected level index (0 to 6), as the main menu sets it")
        ->check(CLI::Range(0, 1000));
    app.add_option("--frames", options.frames, "number of frames to run")->capture_default_str();
    app.add_option("--frame-time", options.frameTime, "seconds per frame")->capture_default_str();
    app.add_option("--input", options.inputPath, "input script: per frame, input and UI events");
    app.add_flag("--autoplay", autoplay, "let the bot play");
    app.add_option("--dump", options.dumpPath, "write a JSON dump of the scene at the end");
    app.add_option("--seed", options.seed, "random seed")->capture_default_str();
    app.add_option("--data-dir", options.dataDir, "folder for settings, save file and log")
        ->default_str(engine::Platform::DefaultDataPath());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        const int code = app.exit(e);
        return code == 0 ? 0 : 2;
    }
    if (level >= 0) options.level = level;
    if (autoplay) {
        std::cerr << "carfactory: --autoplay is not available yet: the bot has not been built\n";
        return 2;
    }
    if (!headless) {
        std::cerr << "carfactory: the window frontend is not built yet; running headless\n";
    }
    return frontend::RunHeadless(options, content::RegisterBuildOrder, std::cout);
}
