#pragma once

#include <string>
#include <string_view>

#include "engine/scene/Component.h"
#include "engine/scene/Routine.h"

namespace game {

/// The splash screen, the scene after the consent scene: shows the top banner for 10 s, then
/// loads the scene named in levelName behind its progress slider.
class Splash : public engine::Component {
public:
    /// The scene loaded after the splash (editor).
    std::string levelName;

protected:
    void OnStart() override;

private:
    engine::Routine SplashRoutine();
    engine::Routine LoadGame(std::string_view sceneName);
};

/// A loading screen's marker; its start and per-frame steps do nothing.
class SceneLoading : public engine::Component {};

/// The loading routine of the front end's screens: each frame until the asynchronous load of
/// `sceneName` is done, the first progress slider on `screen` or its active children shows the
/// load's progress. A screen without a slider still loads (one error line). The name is read
/// at the routine's first step, so it must outlive that step (a literal, or a field of the
/// component that runs the routine); taking no copy keeps a load started on a steady frame free
/// of heap allocations.
engine::Routine LoadBehindSlider(engine::SceneObject& screen, std::string_view sceneName);

}  // namespace game
