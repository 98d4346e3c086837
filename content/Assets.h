#pragma once

#include <memory>

#include "engine/audio/Sound.h"
#include "game/assembly/ObjectiveStringScriptable.h"

namespace content {

/// The objective texts of the gameplay scene, by objective index (16 texts).
std::shared_ptr<game::ObjectiveStringScriptable> GameplayObjectives();

/// The cue clips, by cue index: 0 the primer-pool sound, 1 the success chime.
std::shared_ptr<engine::AudioClip> PoolCue();
std::shared_ptr<engine::AudioClip> SuccessCue();

}  // namespace content
