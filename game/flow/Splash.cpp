/*
 * Runs the splash as a chain: the start step starts SplashRoutine, which asks for the banners,
 * waits and starts LoadGame, and that returns the LoadBehindSlider routine, which polls the load
 * once a frame.
 */
#include "game/flow/Splash.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/flow/AdCalls.h"

namespace game {
namespace {

constexpr float kSplashSeconds = 10.0f;

}  // namespace

void Splash::OnStart() {
    StartRoutine(SplashRoutine());
}

engine::Routine Splash::SplashRoutine() {
    ShowStartBanners();
    co_await engine::Wait(kSplashSeconds);
    StartRoutine(LoadGame(levelName));
}

engine::Routine Splash::LoadGame(std::string_view sceneName) {
    // LoadGame is a plain function, not a coroutine, so the time scale is set at the call, before
    // the returned routine's loading begins.
    engine::Time::SetTimeScale(1.0f);
    return LoadBehindSlider(Owner(), sceneName);
}

engine::Routine LoadBehindSlider(engine::SceneObject& screen, std::string_view sceneName) {
    engine::Slider* found = screen.GetComponentInChildren<engine::Slider>();
    // Asked again through the Ref on each pass, as the slider may be gone by a later frame.
    const engine::Ref<engine::Slider> slider(found);
    if (found == nullptr) {
        engine::Log::Error("the loading screen \"" + screen.Path() +
                           "\" has no active progress slider");
    }
    const auto load = engine::SceneManager::LoadSceneAsync(sceneName);
    if (load == nullptr) co_return;  // not in the build order: logged, the scene stays
    while (!load->isDone) {
        if (engine::Slider* s = slider.Get()) s->SetValue(load->progress);
        co_await engine::NextFrame();
    }
}

}  // namespace game
