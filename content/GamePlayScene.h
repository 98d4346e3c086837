#pragma once

#include "content/GameplayScreen.h"
#include "engine/scene/Runtime.h"

namespace content {

/// Builds the gameplay scene: the event bus, the gameplay manager with its seven level
/// objects (inactive), the objective line, the action buttons, the joystick panels and the
/// cue audio.
void BuildGamePlay(engine::Runtime& rt);

}  // namespace content
