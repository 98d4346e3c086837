#include "game/assembly/WeldingParts.h"

#include "engine/physics/Collider.h"
#include "engine/scene/Runtime.h"
#include "game/core/EventManager.h"

namespace game {

void WeldingParts::OnEnable() {
    // Without its trigger the torch passes through the point, and the weld never starts.
    engine::ExpectComponent<engine::Collider>(*this, "enable", Owner(), "for the torch to touch");
    engine::ExpectSet(*this, "enable", weldingTimeSlider);
    engine::ExpectSet(*this, "enable", lookPoint);
}

void WeldingParts::DoingWelding() {
    engine::Slider& timer = *weldingTimeSlider;
    // Called from a physics step, where the frame time reads the fixed step: the timer loses
    // one per second of game time.
    timer.SetValue(timer.Value() - engine::Time::DeltaTime());
    if (timer.Value() > 0.0f) return;
    EventManager::TriggerEvent(events::kStopWelding);
    EventManager::TriggerEvent(events::kNextWelding);
    Owner().SetActive(false);
}

}  // namespace game
