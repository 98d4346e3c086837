/*
 * Runs timed moves and turns of scene objects. MoveTo and RotateTo append an entry with the
 * object's state at the call and its target; Update advances the entries by the scaled delta,
 * writes the eased state to each object and erases the ended ones. A handle carries nothing but an
 * id, so one whose tween has ended simply matches no entry.
 */
#include "engine/tween/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/Runtime.h"

namespace engine {

float TweenSystem::EaseOut(float t) {
    // The end is pinned because the curve only comes close: at t = 1 it gives 1 - 2^-10, about
    // 0.999, and the object would stop short of its target.
    if (t >= 1.0f) return 1.0f;
    if (t <= 0.0f) return 0.0f;
    return 1.0f - std::pow(2.0f, -10.0f * t);
}

// Earlier tweens of the object stay. With two moves running, the later entry writes last in each
// Update and wins until it ends.
TweenHandle TweenSystem::MoveTo(SceneObject& object, const Vec3& worldTarget, float seconds) {
    const std::uint64_t id = nextId_++;
    tweens_.push_back(Entry{id,
                            Ref<SceneObject>(object),
                            false,
                            object.Position(),
                            worldTarget,
                            {},
                            {},
                            seconds,
                            0.0f});
    return TweenHandle{id};
}

TweenHandle TweenSystem::RotateTo(SceneObject& object, const Vec3& worldEulerTarget,
                                  float seconds) {
    const std::uint64_t id = nextId_++;
    tweens_.push_back(Entry{id,
                            Ref<SceneObject>(object),
                            true,
                            {},
                            {},
                            object.Rotation(),
                            QuatFromEuler(worldEulerTarget),
                            seconds,
                            0.0f});
    return TweenHandle{id};
}

void TweenSystem::Kill(TweenHandle handle) {
    std::erase_if(tweens_, [&](const Entry& e) { return e.id == handle.id; });
}

void TweenSystem::KillAll(const SceneObject& object) {
    std::erase_if(tweens_, [&](const Entry& e) { return e.object.Get() == &object; });
}

bool TweenSystem::IsRunning(TweenHandle handle) const {
    return std::any_of(tweens_.begin(), tweens_.end(),
                       [&](const Entry& e) { return e.id == handle.id; });
}

void TweenSystem::Update(float scaledDelta) {
    if (tweens_.empty()) return;
    for (Entry& e : tweens_) {
        SceneObject* o = e.object.Get();
        if (o == nullptr) {
            // A negative duration marks the entry for the sweep after the loop; erasing here would
            // break the iteration.
            e.duration = -1.0f;
            continue;
        }
        e.elapsed += scaledDelta;
        // A duration of zero or less ends on the first Update without a division. With 2 seconds
        // and 0.5 elapsed, t is 0.25 and k about 0.82.
        const float t = e.duration <= 0.0f ? 1.0f : std::min(1.0f, e.elapsed / e.duration);
        const float k = EaseOut(t);
        if (e.rotate) {
            o->SetRotation(glm::slerp(e.fromRotation, e.toRotation, k));
        } else {
            o->SetPosition(glm::mix(e.fromPosition, e.toPosition, k));
        }
        if (t >= 1.0f) e.duration = -1.0f;
    }
    std::erase_if(tweens_, [](const Entry& e) { return e.duration < 0.0f; });
}

void TweenSystem::Forget(const std::vector<SceneObject*>& objects) {
    std::erase_if(tweens_, [&](const Entry& e) {
        return std::find(objects.begin(), objects.end(), e.object.Get()) != objects.end();
    });
}

TweenHandle Tween::MoveTo(SceneObject& object, const Vec3& worldTarget, float seconds) {
    return Runtime::Current().Tweens().MoveTo(object, worldTarget, seconds);
}

TweenHandle Tween::RotateTo(SceneObject& object, const Vec3& worldEulerTarget, float seconds) {
    return Runtime::Current().Tweens().RotateTo(object, worldEulerTarget, seconds);
}

}  // namespace engine
