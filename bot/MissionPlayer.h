#pragma once

#include <array>

#include "bot/AreaPlayer.h"
#include "bot/ArmSteering.h"
#include "content/MissionScene.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
namespace game {
class CraneControls;
class MissionBehavior;
}  // namespace game

namespace bot {

/// Plays the mission scene: steers the arm that has control onto the waiting part until its
/// gripper holds it, then onto the part's glowing place on the chassis. Paused, it presses
/// RESUME after a short look; it leaves the other panels alone, so the mission ends on its
/// appreciation panel.
class MissionPlayer : public AreaPlayer {
public:
    /// Finds the mission, both arms with their tool heads, and each step's part and drop point.
    bool Bind(engine::Runtime& rt) override;
    /// Steers the working arm; stale when the mission or one of its objects went away.
    bool Play(engine::Runtime& rt, Hands& hands) override;

    /// Parts the bot has seen fitted to the chassis.
    int PartsFitted() const;

private:
    struct ArmView {
        engine::Ref<game::CraneControls> controls;
        engine::Ref<engine::SceneObject> head;
        ArmSticks sticks;
    };
    struct StepView {
        engine::Ref<engine::SceneObject> part;
        engine::Ref<engine::SceneObject> drop;
    };

    engine::Ref<game::MissionBehavior> mission_;
    engine::Ref<engine::SceneObject> pausePanel_;
    ControlRef resume_;
    int pausedFrames_ = 0;
    ArmView right_;
    ArmView left_;
    std::array<StepView, content::mission::kStepCount> steps_{};
    int stepCount_ = 0;
    ArmDetour detour_;
};

}  // namespace bot
