#pragma once

#include <string_view>

#include "game/ads/AdsManagerAR.h"

namespace game {

/// An operation of the ads manager that a control (or an input script) can be bound to.
using AdsOperation = void (AdsManagerAR::*)();

/// The public operation of that name ("ShowInterstitialAd", ...), or null.
AdsOperation FindAdsOperation(std::string_view name);

}  // namespace game
