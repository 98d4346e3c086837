/*
 * Links a component to the runtime of its owner: routines, delayed calls and destruction are
 * forwarded there, so they need a component already attached to an object. SetEnabled decides
 * whether a change of flag also runs a hook, and ReportContentError writes the log line for a
 * caught error.
 */
#include "engine/scene/Component.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace engine {

Component::~Component() = default;

void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    // In these cases only the flag changes. The null test comes first because GetRuntime goes
    // through owner_.
    if (owner_ == nullptr || !owner_->activeInHierarchy_ || GetRuntime().batchDepth_ > 0) return;
    if (enabled) {
        GetRuntime().ActivateNow(*this);
    } else if (live_) {
        // Cleared before the hook, so IsActiveAndEnabled is already false inside OnDisable. A
        // component that was not live gets no OnDisable.
        live_ = false;
        Guarded(this, "disable", [this] { OnDisable(); });
    }
}

RoutineHandle Component::StartRoutine(Routine routine) {
    return GetRuntime().StartRoutine(*this, std::move(routine));
}

void Component::StopRoutine(RoutineHandle handle) {
    GetRuntime().StopRoutine(*this, handle);
}

void Component::StopAllRoutines() {
    if (routineCount_ > 0) GetRuntime().StopRoutinesOf(*this);
}

void Component::InvokeListener(const Listener<>& listener, float seconds) {
    GetRuntime().AddDelayedCall(listener, seconds);
}

void Component::CancelInvoke() {
    GetRuntime().CancelDelayedCalls(*this);
}

void Component::Destroy(SceneObject& object) {
    object.GetRuntime().Destroy(object);
}

void Component::Destroy(Component& component) {
    component.GetRuntime().Destroy(component);
}

std::string Component::TypeName() const {
    // typeid on a polymorphic object gives its dynamic type, so a derived component reports its
    // own name.
    return PlainTypeName(typeid(*this));
}

void ThrowListenerTargetGone(const std::type_info* type) {
    throw ContentError("listener bound to a destroyed " +
                       (type != nullptr ? PlainTypeName(*type) : std::string("component")));
}

void ReportContentError(const Component* component, const char* hook, const std::exception& e) {
    // Null arrives when a listener's target is gone and the raise named no raiser.
    std::string where = "(destroyed component)";
    if (component != nullptr) {
        where = "object \"" + component->Owner().Path() + "\", component " + component->TypeName();
    }
    Log::Error("content error in " + where + ", " + hook + ": " + e.what());
}

}  // namespace engine
