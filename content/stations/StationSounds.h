#pragma once

#include <memory>
#include <vector>

#include "engine/audio/Sound.h"

namespace content {

/// A paint gun's hiss: air noise, brightened, with the slight flutter of a spray nozzle. Loops
/// without a seam. Made on the first call; every caller shares that clip.
std::shared_ptr<engine::AudioClip> SprayHiss();

/// One loop of an idling-to-racing four-stroke engine at `firingHz` ignitions a second: firing
/// pulses with their harmonics, a little cycle-to-cycle roughness and intake noise. Loops
/// without a seam (a whole number of firing cycles).
std::shared_ptr<engine::AudioClip> EngineLoop(float firingHz);

/// The engine loops an engine sound crossfades between as its RPM rises, lowest first.
struct EngineBank {
    /// Firing rate of each loop.
    std::vector<float> firingHz;
    std::vector<std::shared_ptr<engine::AudioClip>> loops;
};
/// Loops from idle (about 800 RPM) to about 6000 RPM.
const EngineBank& EngineSounds();

}  // namespace content
