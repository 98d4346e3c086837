/*
 * Turns named bool switches into motion of scene objects. Callers flip parameters through SetBool;
 * OnUpdate reads them, spins targets and moves a weight per motion between 0 and 1, which places
 * the target between its rest position and its offset. Motions find their parameter by name on
 * each update, so the two can be added in either order.
 */
#include "engine/render/AnimationController.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

void AnimationController::AddBool(std::string name, bool value) {
    // A repeated name takes the new value instead of a second entry, so a lookup has one match at
    // most.
    for (Parameter& p : parameters_) {
        if (p.name == name) {
            p.value = value;
            return;
        }
    }
    parameters_.push_back(Parameter{std::move(name), value});
}

const AnimationController::Parameter* AnimationController::FindParameter(
    std::string_view name) const {
    for (const Parameter& p : parameters_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The pointer leads into parameters_, so it must not be kept across an AddBool, which may move the
// vector's storage.
AnimationController::Parameter* AnimationController::FindParameter(std::string_view name) {
    for (Parameter& p : parameters_) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

bool AnimationController::HasParameter(std::string_view name) const {
    return FindParameter(name) != nullptr;
}

void AnimationController::ReportUnknown(std::string_view name) const {
    Log::Error("animation controller on \"" + Owner().Path() + "\" has no parameter \"" +
               std::string(name) + "\"");
}

void AnimationController::SetBool(std::string_view name, bool value) {
    if (Parameter* p = FindParameter(name)) {
        p->value = value;
    } else {
        ReportUnknown(name);
    }
}

bool AnimationController::GetBool(std::string_view name) const {
    if (const Parameter* p = FindParameter(name)) return p->value;
    ReportUnknown(name);
    return false;
}

void AnimationController::AddMotion(Motion motion) {
    motions_.push_back(MotionState{std::move(motion)});
}

float AnimationController::MotionWeight(std::size_t index) const {
    return index < motions_.size() ? motions_[index].weight : 0.0f;
}

void AnimationController::OnUpdate() {
    const float dt = GetRuntime().DeltaTime();
    for (MotionState& m : motions_) {
        SceneObject* target = m.motion.target ? m.motion.target.Get() : &Owner();
        if (target == nullptr) continue;  // its target was destroyed
        // Looked up directly rather than through GetBool, so an undeclared name counts as false
        // without an error line per frame.
        const Parameter* p = FindParameter(m.motion.parameter);
        const bool on = p != nullptr && p->value;
        if (on && m.motion.spin != Vec3(0, 0, 0)) {
            target->SetLocalRotation(target->LocalRotation() * QuatFromEuler(m.motion.spin * dt));
        }
        if (m.motion.offset == Vec3(0, 0, 0)) continue;
        // Taken on the first update that gets here, even while the parameter is still false; every
        // blended position is measured from it.
        if (!m.hasRest) {
            m.hasRest = true;
            m.rest = target->LocalPosition();
        }
        // With blendSeconds 0.5 and dt 0.1 the rate is 0.2, about five updates for a full blend;
        // zero or negative seconds jump in one.
        const float rate = m.motion.blendSeconds > 0.0f ? dt / m.motion.blendSeconds : 1.0f;
        const float weight = std::clamp(m.weight + (on ? rate : -rate), 0.0f, 1.0f);
        // Written only while blending, so a motion at rest never fights other movers.
        if (weight != m.weight) {
            m.weight = weight;
            target->SetLocalPosition(m.rest + m.motion.offset * weight);
        }
    }
}

}  // namespace engine
