#pragma once

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// The map camera: keeps looking at `target` (world up as up) and glides to a new vantage
/// point when the work moves on. Does nothing while `target` is empty.
class LookAtScript : public engine::Component {
public:
    /// The point looked at; from the editor or ChangeTarget.
    engine::Ref<engine::SceneObject> target;

    /// Looks at `t` from now on and glides to the world position `moveTo` in 1.5 s (ease-out,
    /// game time).
    void ChangeTarget(engine::Ref<engine::SceneObject> t, const engine::Vec3& moveTo);

protected:
    void OnLateUpdate() override;
};

}  // namespace game
