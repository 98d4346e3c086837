#pragma once

#include <vector>

#include "engine/audio/Sound.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "packages/vehicle/CarController.h"

namespace content {

/// The sound of a car's engine, following its RPM: a bank of looping engine recordings from
/// idle to high revs, each on a sound source of its own below this object, crossfaded by the
/// car controller's engine speed every frame.
class EngineSound : public engine::Component {
public:
    /// The car whose engine is heard.
    engine::Ref<vehicle::CarController> car;
    /// Loudness at full revs; idle is a little quieter.
    float volume = 0.8f;

    /// The sources playing the bank's loops, lowest first (made on create).
    const std::vector<engine::Ref<engine::SoundSource>>& Loops() const { return loops_; }

protected:
    void OnCreate() override;
    void OnEnable() override;
    void OnUpdate() override;

private:
    std::vector<engine::Ref<engine::SoundSource>> loops_;
};

}  // namespace content
