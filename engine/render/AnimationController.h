#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Component.h"

namespace engine {

/// Holds named bool parameters and plays the simple motions bound to them, in its per-frame
/// hook and in scaled time. A motion moves a target object (the controller's own object when
/// none is set) while its parameter is true: it spins the target and blends it towards an
/// offset from its rest position, and blends it back when the parameter turns false.
class AnimationController : public Component {
public:
    /// A motion played while a bool parameter is true.
    struct Motion {
        /// Name of the bool parameter that drives it.
        std::string parameter;
        /// Empty: the controller's own object.
        Ref<SceneObject> target;
        /// Turn in the target's own space while true, degrees per second about x, y and z.
        Vec3 spin{0, 0, 0};
        /// Local position offset reached while true.
        Vec3 offset{0, 0, 0};
        /// Seconds to blend fully towards or away from the offset.
        float blendSeconds = 1.0f;
    };

    /// Declares a parameter with its start value (content does this when building the scene).
    void AddBool(std::string name, bool value = false);
    /// Whether a parameter of this name was declared.
    bool HasParameter(std::string_view name) const;
    /// Sets a declared parameter; an undeclared name is logged as an error and ignored.
    void SetBool(std::string_view name, bool value);
    /// A declared parameter's value; an undeclared name is logged as an error and reads false.
    bool GetBool(std::string_view name) const;

    /// Binds a motion; its rest position is the target's local position when first played.
    void AddMotion(Motion motion);
    /// How far each motion has blended towards its offset, 0 to 1, in the order added.
    float MotionWeight(std::size_t index) const;

protected:
    void OnUpdate() override;

private:
    struct Parameter {
        std::string name;
        bool value;
    };
    struct MotionState {
        Motion motion;
        bool hasRest = false;
        Vec3 rest{0, 0, 0};
        float weight = 0.0f;
    };
    const Parameter* FindParameter(std::string_view name) const;
    Parameter* FindParameter(std::string_view name);
    void ReportUnknown(std::string_view name) const;

    std::vector<Parameter> parameters_;
    std::vector<MotionState> motions_;
};

}  // namespace engine
