#pragma once

#include <vector>

#include "packages/adsdk/AdSdk.h"

namespace engine {
class Runtime;
}

namespace content {

/// The house network's ad cards: the game's own promotions.
std::vector<adsdk::AdCard> HouseAdCards();

/// Puts the ads manager in the scene being built: the first scene keeps it for the whole run.
void AddAdsManager(engine::Runtime& rt);

}  // namespace content
