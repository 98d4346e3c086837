#pragma once

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace game {

struct CarStateScriptAble;
class Level1;
class Level2;

/// Base of the level components. Each level sits on an object that is inactive when the
/// scene loads; the gameplay manager activates the selected one, whose start step calls Init.
class LevelManager : public engine::Component {
public:
    /// Which parts the car shows at this level, and the materials the level applies.
    engine::AssetRef<CarStateScriptAble> carState;
    /// Set on the entry at level index 0: the welding level.
    engine::Ref<Level1> level1;
    /// Set on the entry at level index 1: the fitting level.
    engine::Ref<Level2> level2;

    /// Sets the level up; does nothing here. Levels override it and call it from OnStart.
    virtual void Init() {}
};

}  // namespace game
