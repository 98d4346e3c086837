#pragma once

#include <exception>
#include <string>

#include "engine/core/ContentError.h"
#include "engine/core/Listener.h"
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/scene/Routine.h"
#include "engine/scene/SceneObject.h"

namespace engine {

class Collider;

/// Base of everything attached to a scene object. The engine calls the hooks below; each call
/// runs inside the content-error guard. Hook order within a frame: start steps, fixed steps
/// (OnFixedUpdate, trigger hooks), OnUpdate, routines and delayed calls, OnLateUpdate.
class Component : public Object {
public:
    Component() = default;
    ~Component() override;

    SceneObject& Owner() const { return *owner_; }
    const std::string& Name() const { return owner_->Name(); }
    Runtime& GetRuntime() const { return owner_->GetRuntime(); }

    /// The component's own enabled flag.
    bool Enabled() const { return enabled_; }
    /// Enabling runs OnEnable when its object is active; disabling runs OnDisable. Routines keep
    /// running until the object goes inactive.
    void SetEnabled(bool enabled);
    /// Enabled and its object active in the hierarchy (OnEnable has run, OnDisable has not).
    bool IsActiveAndEnabled() const { return live_; }

    /// Per-type order of start and per-frame hooks; lower runs first (default 0).
    virtual int ExecutionOrder() const { return 0; }

    /// Starts a routine owned by this component: it runs at once up to its first wait.
    /// Returns a handle for StopRoutine. On an inactive object nothing starts (an error is
    /// logged).
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle handle);
    void StopAllRoutines();

    /// Calls `method` on this component after `seconds` of scaled time.
    template <class T>
    void Invoke(void (T::*method)(), float seconds) {
        InvokeListener(Listener<>(static_cast<T*>(this), method), seconds);
    }
    void InvokeListener(const Listener<>& listener, float seconds);
    /// Drops every pending delayed call of this component.
    void CancelInvoke();

    /// Destroys a scene object (with its children) at the end of the frame.
    static void Destroy(SceneObject& object);
    /// Removes a component at the end of the frame.
    static void Destroy(Component& component);

    /// Type name without namespace, for log lines.
    std::string TypeName() const;

protected:
    friend class Runtime;
    friend class SceneObject;

    // Lifecycle hooks.
    virtual void OnCreate() {}
    virtual void OnEnable() {}
    virtual void OnStart() {}
    // The frame hooks' own bodies mark a type that does not have the hook, so that the frame
    // walks leave it out from then on (see Runtime::WalkBehaviours).
    virtual void OnUpdate() { hookless_ |= kNoUpdate; }
    virtual void OnLateUpdate() { hookless_ |= kNoLateUpdate; }
    virtual void OnFixedUpdate() { hookless_ |= kNoFixedUpdate; }
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool paused) {}

public:
    // Trigger hooks, called by the physics layer during fixed steps.
    virtual void OnTriggerEnter(Collider& other) {}
    virtual void OnTriggerStay(Collider& other) {}
    virtual void OnTriggerExit(Collider& other) {}

private:
    SceneObject* owner_ = nullptr;
    std::uint64_t sequence_ = 0;  // creation order, breaks execution-order ties
    bool enabled_ = true;
    bool created_ = false;
    bool live_ = false;
    bool started_ = false;
    bool destroyPending_ = false;
    bool destroyed_ = false;  // OnDestroy has run
    static constexpr std::uint8_t kNoFixedUpdate = 1;
    static constexpr std::uint8_t kNoUpdate = 2;
    static constexpr std::uint8_t kNoLateUpdate = 4;
    std::uint8_t hookless_ = 0;  // frame hooks its type leaves to the base: kNo... bits
    int routineCount_ = 0;
};

/// Logs the one error line for a content error caught around a hook, routine or listener.
void ReportContentError(const Component* component, const char* hook, const std::exception& e);

/// Runs `f` inside the content-error guard for `component`'s `hook`.
template <class F>
void Guarded(const Component* component, const char* hook, F&& f) {
    try {
        f();
    } catch (const ContentError& e) {
        ReportContentError(component, hook, e);
    }
}

template <class... Args>
Component* Listener<Args...>::Target() const {
    return static_cast<Component*>(Object::Resolve(target_));
}

template <class... Args>
typename Listener<Args...>::Call Listener<Args...>::Prepare() const {
    Call c;
    c.target_ = target_;
    c.raw_ = raw_;
    c.invoke_ = invoke_;
    c.bound_ = bound_.get();
    c.type_ = type_;
    return c;
}

template <class... Args>
Component* Listener<Args...>::Call::Target() const {
    return static_cast<Component*>(Object::Resolve(target_));
}

/// Throws the content error of a listener whose component is gone; kept out of line so that
/// the call itself stays small enough to inline into every raise.
[[noreturn]] void ThrowListenerTargetGone(const std::type_info* type);

template <class... Args>
void Listener<Args...>::Call::operator()(Args... args) const {
    Component* c = Target();
    if (c == nullptr) [[unlikely]]
        ThrowListenerTargetGone(type_);
    // Most listeners carry no bound value: call their method here rather than through the
    // invoker, one indirect call fewer on every raise.
    if (invoke_ == &Listener::CallPlain) {
        Listener::CallPlain(c, raw_, bound_, std::forward<Args>(args)...);
        return;
    }
    invoke_(c, raw_, bound_, std::forward<Args>(args)...);
}

template <class... Args>
void ListenerList<Args...>::Raise(Args... args) {
    RaiseAs(nullptr, std::forward<Args>(args)...);
}

template <class... Args>
void ListenerList<Args...>::RaiseFrom(const Component& raiser, Args... args) {
    RaiseAs(&raiser, std::forward<Args>(args)...);
}

template <class... Args>
void ListenerList<Args...>::RaiseAs(const Component* raiser, Args... args) {
    ++raising_;
    const std::size_t n = entries_.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (entries_[i].removed) continue;
        const auto call = entries_[i].listener.Prepare();
        try {
            call(args...);
        } catch (const ContentError& e) {
            const Component* target = call.Target();
            ReportContentError(target != nullptr ? target : raiser, "listener", e);
        }
    }
    --raising_;
    if (raising_ == 0) Compact();
}

/// Checks, at bind or start time, that `ref` (a field of `component`) is set; when it is not,
/// logs the content error that using it would raise, naming the field, and returns false. The
/// hook goes on: a piece the game would only miss later, or never visibly, is named at once.
template <class T>
bool ExpectSet(const Component& component, const char* hook, const Ref<T>& ref) {
    if (ref) return true;
    try {
        ThrowMissing(&ref, "reference to " + PlainTypeName<T>());
    } catch (const ContentError& e) {
        ReportContentError(&component, hook, e);
    }
    return false;
}

/// Checks that `object` carries a component of type T (a collider for a trigger, a rigid body
/// for a part); when it does not, logs `component`'s content error naming both, and returns
/// null.
template <class T>
T* ExpectComponent(const Component& component, const char* hook, const SceneObject& object,
                   const char* why) {
    if (T* found = object.GetComponent<T>()) return found;
    ReportContentError(
        &component, hook,
        ContentError("\"" + object.Path() + "\" has no " + PlainTypeName<T>() + " " + why));
    return nullptr;
}

// SceneObject's component templates.
template <class T, class... A>
T& SceneObject::AddComponent(A&&... args) {
    auto component = std::make_unique<T>(std::forward<A>(args)...);
    T& ref = *component;
    AttachComponent(std::move(component));
    return ref;
}

template <class T>
T* SceneObject::GetComponent() const {
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
}

template <class T, class F>
void SceneObject::ForEachComponent(F&& f) const {
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (auto* t = dynamic_cast<T*>(c.get())) f(*t);
    }
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (SceneObject* child : children_) {
        if (T* t = child->GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_) return out;
    for (T* t : GetComponents<T>()) out.push_back(t);
    for (SceneObject* child : children_) {
        for (T* t : child->GetComponentsInChildren<T>(includeInactive)) out.push_back(t);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        if (T* t = o->GetComponent<T>()) return t;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInParent() const {
    std::vector<T*> out;
    for (const SceneObject* o = this; o != nullptr; o = o->parent_) {
        for (T* t : o->GetComponents<T>()) out.push_back(t);
    }
    return out;
}

}  // namespace engine
