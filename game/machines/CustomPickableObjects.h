#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"

namespace game {

/// Base of the mission-mode markers that carry a part number: a part and the attach point that
/// accepts it carry the same number. Not used alone.
class BaseAttacherLevels : public engine::Component {
public:
    /// The part number; on a mission part also the index of the tool head's attach position
    /// it is mounted at.
    int id = 0;
};

/// A mission-mode part: a robot tool head that touches it mounts it rigidly at its attach
/// position number `id`; its first child is hidden once it is mounted.
class CustomPickableObjects : public BaseAttacherLevels {
public:
    /// Nothing reads it.
    engine::Ref<engine::SceneObject> pos;
};

}  // namespace game
