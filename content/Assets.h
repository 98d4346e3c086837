#pragma once

#include <memory>

#include "engine/audio/Sound.h"
#include "engine/render/Material.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/assembly/ObjectiveStringScriptable.h"

namespace content {

/// The objective texts of the gameplay scene, by objective index (16 texts).
std::shared_ptr<game::ObjectiveStringScriptable> GameplayObjectives();

/// The cue clips, by cue index: 0 the primer-pool sound, 1 the success chime.
std::shared_ptr<engine::AudioClip> PoolCue();
std::shared_ptr<engine::AudioClip> SuccessCue();

/// The machines' sounds: the arm's motor hum and the welding torch's crackle.
std::shared_ptr<engine::AudioClip> ArmMotorSound();
std::shared_ptr<engine::AudioClip> WeldingSound();

/// Shared materials of the stations.
std::shared_ptr<engine::Material> BareSteel();
std::shared_ptr<engine::Material> MachineOrange();
std::shared_ptr<engine::Material> FloorConcrete();
std::shared_ptr<engine::Material> PrimerBath();

/// The car at the welding station: a bare chassis, nothing fitted, weld points still to do.
std::shared_ptr<game::CarStateScriptAble> WeldingCarState();

}  // namespace content
