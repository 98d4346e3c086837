#pragma once

#include <cstdint>
#include <vector>

#include "packages/adsdk/AdSdk.h"

namespace engine {
class Runtime;
}

namespace content {

/// The house network's ad cards: the game's own promotions.
std::vector<adsdk::AdCard> HouseAdCards();

/// Installs the ad SDK into a runtime with the house cards, before any scene loads.
void InstallAds(engine::Runtime& rt, adsdk::Network network, std::uint32_t seed);

/// Puts the ads manager in the scene being built: the first scene keeps it for the whole run.
void AddAdsManager(engine::Runtime& rt);

}  // namespace content
