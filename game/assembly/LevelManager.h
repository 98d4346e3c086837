#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/physics/Collider.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"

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

protected:
    /// Checks, when the level starts, that the scene holds a collider tagged `tag` (active or
    /// not): the volumes the level is played into are found by their tag when something meets
    /// them, and without one the level would wait for ever without a word. Logs the content
    /// error naming the tag and `why` it is needed; allocates nothing when it is there.
    void ExpectTagged(const char* tag, const char* why) const {
        for (const engine::SceneObject* root : GetRuntime().Roots()) {
            if (HasTagged(*root, tag)) return;
        }
        engine::ReportContentError(this, "start",
                                   engine::ContentError(std::string("no Collider tagged \"") + tag +
                                                        "\" in the scene " + why));
    }

private:
    static bool HasTagged(const engine::SceneObject& o, const char* tag) {
        if (o.CompareTag(tag) && o.GetComponent<engine::Collider>() != nullptr) return true;
        for (std::size_t i = 0; i < o.ChildCount(); ++i) {
            if (HasTagged(o.Child(i), tag)) return true;
        }
        return false;
    }
};

}  // namespace game
