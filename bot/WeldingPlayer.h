#pragma once

#include <vector>

#include "bot/AreaPlayer.h"
#include "bot/ArmSteering.h"
#include "engine/core/Ref.h"

namespace engine {
class SceneObject;
}
namespace game {
class CraneControls;
class GamePlayManager;
class WeldingParts;
}  // namespace game

namespace bot {

/// Welds: steers the robot arm that has control onto the weld point that waits, and holds the
/// on-screen weld button while the button is shown. Elsewhere it leaves the controls alone.
class WeldingPlayer : public AreaPlayer {
public:
    /// Finds the gameplay manager, its welding arm and tool head, the weld button and every
    /// weld point of the scene, shown or not.
    bool Bind(engine::Runtime& rt) override;
    /// Steers and welds; stale when the manager, the arm, the button or a weld point changed.
    bool Play(engine::Runtime& rt, Hands& hands) override;
    /// Lets go of the weld button.
    void Release(engine::Runtime& rt, Hands& hands) override;

    /// Weld points the bot has held the weld button on until they went away.
    int WeldsSeen() const { return weldsSeen_; }

private:
    void HoldWeld(engine::Runtime& rt, Hands& hands, bool hold);

    engine::Ref<game::GamePlayManager> manager_;
    engine::Ref<game::CraneControls> arm_;
    ArmSticks sticks_;
    engine::Ref<engine::SceneObject> head_;
    engine::Ref<engine::SceneObject> weldButton_;
    ControlRef weld_;
    std::vector<engine::Ref<game::WeldingParts>> points_;
    // Whether the arm had control when last bound: control handed to it is a change to look
    // at the scene again for, since a level may show its weld points then.
    bool armDriving_ = false;
    bool welding_ = false;
    int weldsSeen_ = 0;
    ArmDetour detour_;
};

}  // namespace bot
