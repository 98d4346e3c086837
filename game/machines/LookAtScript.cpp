#include "game/machines/LookAtScript.h"

#include "engine/tween/Tween.h"

namespace game {

void LookAtScript::ChangeTarget(engine::Ref<engine::SceneObject> t, const engine::Vec3& moveTo) {
    target = t;
    engine::Tween::MoveTo(Owner(), moveTo, 1.5f);
}

void LookAtScript::OnLateUpdate() {
    // Late, so the aim follows a target that this frame's updates and routines moved.
    if (engine::SceneObject* t = target.Get()) Owner().LookAt(t->Position(), engine::kUp);
}

}  // namespace game
