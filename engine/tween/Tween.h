#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/SceneObject.h"

namespace engine {

/// Identifies a running tween; zero names none.
struct TweenHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

/// Moves and turns scene objects to world targets over a time, with an exponential ease-out,
/// in scaled time (nothing moves at time scale 0). Updated by the frame loop after the late
/// per-frame hooks; a tween whose object is destroyed is dropped.
class TweenSystem {
public:
    TweenHandle MoveTo(SceneObject& object, const Vec3& worldTarget, float seconds);
    TweenHandle RotateTo(SceneObject& object, const Vec3& worldEulerTarget, float seconds);
    void Kill(TweenHandle handle);
    /// Stops every tween of an object.
    void KillAll(const SceneObject& object);
    bool IsRunning(TweenHandle handle) const;
    std::size_t Count() const { return tweens_.size(); }

    void Update(float scaledDelta);
    void Forget(const std::vector<SceneObject*>& objects);

    /// Exponential ease-out of t in [0, 1].
    static float EaseOut(float t);

private:
    struct Entry {
        std::uint64_t id;
        Ref<SceneObject> object;
        bool rotate;
        Vec3 fromPosition;
        Vec3 toPosition;
        Quat fromRotation;
        Quat toRotation;
        float duration;
        float elapsed;
    };
    std::vector<Entry> tweens_;
    std::uint64_t nextId_ = 1;
};

/// Tweens on the current runtime.
class Tween {
public:
    static TweenHandle MoveTo(SceneObject& object, const Vec3& worldTarget, float seconds);
    static TweenHandle RotateTo(SceneObject& object, const Vec3& worldEulerTarget, float seconds);
};

}  // namespace engine
