#pragma once

#include <memory>

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "packages/vehicle/CarController.h"

namespace vehicle {

/// A car's engine note: keeps a looping sound source playing while enabled, its pitch following
/// the engine speed and its volume the throttle. Without references it uses the car controller
/// and the sound source on its own object; a source without a clip gets Clip().
class EngineSound : public engine::Component {
public:
    /// The car whose engine it voices (absent: the controller on this object).
    engine::Ref<CarController> car;
    /// The source it plays (absent: the source on this object).
    engine::Ref<engine::SoundSource> source;
    /// Engine speed at which the clip sounds as made, in revolutions per minute.
    float referenceRpm = 1200.0f;
    /// Volume with the throttle closed and wide open.
    float idleVolume = 0.35f;
    float fullVolume = 0.8f;

    /// A one-second loop of a four-cylinder engine at 1200 rpm: firing pulses at 40 Hz with
    /// their harmonics and a little exhaust noise. Made once, shared.
    static std::shared_ptr<engine::AudioClip> Clip();

protected:
    void OnEnable() override;
    void OnUpdate() override;
    void OnDisable() override;

private:
    CarController* Car() const;
    engine::SoundSource* Source() const;
};

}  // namespace vehicle
