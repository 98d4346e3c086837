#pragma once

#include <string>

#include "game/assembly/GamePlayManager.h"
#include "game/assembly/LevelManager.h"

namespace content {

/// Stands in for a station until its level component is built: its start step calls Init,
/// which logs the station and shows the station's first objective.
class PlaceholderLevel : public game::LevelManager {
public:
    std::string station;
    int firstObjective = 0;

    void Init() override;

protected:
    void OnStart() override { Init(); }
};

}  // namespace content
