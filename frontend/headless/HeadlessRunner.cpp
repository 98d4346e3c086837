#include "frontend/headless/HeadlessRunner.h"

#include <cmath>
#include <fstream>
#include <iostream>

#include "bot/Autoplay.h"
#include "bot/TouchHands.h"
#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/FrameScene.h"
#include "frontend/headless/InputScript.h"
#include "frontend/headless/ScreenCameras.h"
#include "game/flow/MainMenu.h"

namespace frontend {

void PrintSummary(engine::Runtime& rt, std::ostream& out) {
    out << "scene \"" << rt.ActiveSceneName() << "\" after " << rt.FrameCount() << " frames ("
        << rt.TimeSinceStart() << " s of game time)\n";
    std::vector<engine::TextLabel*> labels = rt.FindComponents<engine::TextLabel>();
    for (engine::TextLabel* label : labels) {
        if (!label->text.empty()) {
            out << "  " << label->Owner().Path() << ": \"" << label->text << "\"\n";
        }
    }
}

int RunHeadless(const HeadlessOptions& options,
                const std::function<void(engine::Runtime&)>& registerScenes, std::ostream& out) {
    InputScript script;
    if (!options.inputPath.empty()) {
        std::string error;
        if (!InputScript::ParseFile(options.inputPath, &script, &error)) {
            std::cerr << "carfactory: input script refused: " << error << "\n";
            return 2;
        }
    }
    if (!(options.frameTime > 0.0f) || !std::isfinite(options.frameTime)) {
        std::cerr << "carfactory: the frame time must be a number of seconds above 0\n";
        return 2;
    }

    engine::Log::StartCapture();
    engine::RuntimeOptions ro;
    ro.dataDir = options.dataDir;
    ro.seed = options.seed;
    ro.writeInBackground = true;
    ro.controlsOnFirstPlay = options.controlsHelp;
    engine::Runtime rt(ro);
    registerScenes(rt);

    int buildIndex = options.buildIndex;
    if (!options.scene.empty()) {
        buildIndex = rt.BuildIndexOf(options.scene);
        if (buildIndex < 0) {
            std::cerr << "carfactory: no scene named \"" << options.scene << "\"\n";
            return 2;
        }
    }
    if (buildIndex < 0 || buildIndex >= rt.SceneCount()) {
        std::cerr << "carfactory: no scene at build index " << buildIndex << "\n";
        return 2;
    }
    engine::Log::SetFile(rt.GetPlatform().PersistentDataPath() + "/carfactory.log");
    if (options.level) game::MainMenu::selectedLevelIndex = *options.level;
    rt.LoadSceneNow(rt.SceneName(buildIndex));

    // The touch bot's fingers and the script's pointer lines land on a screen of the reference
    // size (or the size a recorded window had), routed to the controls as the window routes
    // its pointer.
    engine::ScreenPointer pointer;
    bot::PointerScreen screen(pointer);
    ScriptScreen scriptScreen;
    scriptScreen.pointer = &pointer;
    if (const std::optional<engine::Vec2> window = script.Session().window) {
        scriptScreen.size = *window;
        scriptScreen.sized = true;
    }
    // On a screen of another size than the one cameras are made for, the screen's camera turns
    // the pointer into rays with that size, as the window's does: from the first such frame on
    // (it may come back to the reference size) it is given the size before each frame, found
    // among the cameras of the frame before.
    FrameScene frame;
    bool sizingCamera = false;
    const auto sizeCamera = [&] {
        if (!sizingCamera && scriptScreen.size == engine::UiLayout::kReferenceSize) return;
        if (!sizingCamera) frame.Gather(rt);
        sizingCamera = true;
        SizeScreenCamera(rt, frame, scriptScreen.size);
    };
    sizeCamera();
    // A recording that moves the focus looks at the screen with it at the start and after
    // each frame, as the window did.
    engine::ScreenFocus focus;
    if (script.UsesFocus()) {
        scriptScreen.focus = &focus;
        focus.Update(rt, engine::UiLayout(scriptScreen.size));
    }
    std::unique_ptr<bot::Autoplay> player =
        options.touch ? std::make_unique<bot::Autoplay>(screen) : std::make_unique<bot::Autoplay>();
    bool gaveUp = false;
    // Each scene the run passes through, as it is entered.
    out << "scene \"" << rt.ActiveSceneName() << "\" at frame 0\n";
    for (std::uint64_t f = 1; f <= options.frames && !rt.QuitRequested(); ++f) {
        script.Apply(rt, f, &scriptScreen);
        if (options.autoplay) {
            player->BeforeFrame(rt);
            if (player->Failed()) {
                std::cerr << "carfactory: the touch bot gave up before frame " << f << "\n";
                gaveUp = true;
                break;
            }
        }
        sizeCamera();
        const std::uint64_t loads = rt.SceneLoadCount();
        rt.Frame(scriptScreen.frameTime.value_or(options.frameTime));
        if (scriptScreen.focus != nullptr) focus.Update(rt, engine::UiLayout(scriptScreen.size));
        if (sizingCamera) frame.Gather(rt);
        if (rt.SceneLoadCount() != loads) {
            out << "scene \"" << rt.ActiveSceneName() << "\" at frame " << f << "\n";
        }
        if (options.afterFrame) options.afterFrame(rt, f);
    }

    script.ReportUnreached();
    PrintSummary(rt, out);
    engine::Log::SetFile("");
    if (!options.dumpPath.empty() && !WriteDump(rt, options.dumpPath)) return 1;
    return gaveUp ? 1 : 0;
}

}  // namespace frontend
