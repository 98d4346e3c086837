#pragma once

#include <nlohmann/json.hpp>

#include "engine/scene/Runtime.h"

namespace frontend {

/// JSON of the whole scene: every object in hierarchy order (path, active flags, world
/// position and Euler angles, UI control state), the frame count, clocks, time scale and the
/// captured log. Numbers are rounded so that equal runs give equal bytes.
nlohmann::ordered_json DumpScene(engine::Runtime& rt);

/// Writes DumpScene to `path` atomically; on failure says why on stderr and returns false.
bool WriteDump(engine::Runtime& rt, const std::string& path);

}  // namespace frontend
