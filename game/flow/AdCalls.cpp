#include "game/flow/AdCalls.h"

#include "game/ads/AdsManagerAR.h"

namespace game {

// A scene started on its own (tests, a station tried alone) may have no ads manager: then
// there is nothing to show, and the screens go on.

void ShowStartBanners() {
    if (AdsManagerAR* ads = AdsManagerAR::Instance()) {
        ads->hideAllBanner();
        ads->ShowSimpleBanner();
    }
}

void ShowMediumRectangle() {
    if (AdsManagerAR* ads = AdsManagerAR::Instance()) {
        ads->hideAllBanner();
        ads->ShowRectBanner();
    }
}

void HideBannersAndShowRewarded() {
    if (AdsManagerAR* ads = AdsManagerAR::Instance()) {
        ads->hideAllBanner();
        ads->ShowRewardedAd();
    }
}

}  // namespace game
