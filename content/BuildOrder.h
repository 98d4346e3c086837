#pragma once

#include "engine/scene/Runtime.h"

namespace content {

/// Registers every scene of the game in build order.
void RegisterBuildOrder(engine::Runtime& rt);

}  // namespace content
