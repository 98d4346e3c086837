#pragma once

#include <string>
#include <vector>

namespace game {

/// Asset record of the objective texts, by objective index (the main menu reads one of the
/// same type for its level descriptions).
struct ObjectiveStringScriptable {
    std::vector<std::string> levelObjectives;
};

}  // namespace game
