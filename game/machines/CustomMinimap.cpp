/*
 * Puts this camera at a marker's pose when called; later moves of the marker aren't followed.
 */
#include "game/machines/CustomMinimap.h"

namespace game {

void CustomMinimap::SetTarget(engine::Ref<engine::SceneObject> tar) {
    target_ = tar;
    if (engine::SceneObject* marker = target_.Get()) {
        Owner().SetPosition(marker->Position());
        Owner().SetRotation(marker->Rotation());
    }
}

}  // namespace game
