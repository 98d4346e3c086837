#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/SceneObject.h"
#include "game/machines/CustomPickableObjects.h"

namespace game {

/// An attach point of the mission scene, on a drop point with a trigger volume: while enabled
/// it shows its highlight, and the mission part with its own part number that enters it is
/// fitted to the car, which ends the mission step.
class AttacherPoint : public BaseAttacherLevels {
public:
    /// True while the component is enabled.
    bool active = false;
    /// The highlight of the attach point, shown while enabled (editor).
    engine::Ref<engine::SceneObject> particleObject;

    /// Fits a mission part with this point's part number; anything else is ignored.
    void OnTriggerEnter(engine::Collider& other) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
};

/// A marker with a part number and no behaviour.
class ItemScript : public BaseAttacherLevels {};

/// On the chassis, above its attach points: the car's fitted parts by part number, hidden
/// until attached.
class CarPartsManager : public engine::Component {
public:
    /// The fitted parts, indexed by part number (editor).
    std::vector<engine::Ref<engine::SceneObject>> items;
};

}  // namespace game
