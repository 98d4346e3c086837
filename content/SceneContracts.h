#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/scene/Runtime.h"

namespace content {

/// One reference that a scene's content must set on a component: where it is, whether it is
/// set, and how to take it away (for tests of what the game does without it).
struct EditorReference {
    /// "object path: Component.field".
    std::string where;
    bool set = false;
    /// Empties the reference.
    std::function<void()> clear;
};

/// Every editor reference of the front end's, the mission's, the machines' and the level
/// managers' components in the scenes now loaded, inactive objects included, in hierarchy
/// order.
std::vector<EditorReference> EditorReferences(engine::Runtime& rt);

}  // namespace content
