/*
 * Logs the station's name, then hands its first objective's number to the gameplay manager.
 */
#include "content/PlaceholderLevel.h"

#include "engine/core/Log.h"

namespace content {

void PlaceholderLevel::Init() {
    engine::Log::Info("level started: " + station);
    game::GamePlayManager::Instance()->ShowAndChangeText(firstObjective);
}

}  // namespace content
