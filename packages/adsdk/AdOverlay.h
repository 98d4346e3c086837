#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/Controls.h"
#include "packages/adsdk/AdSdk.h"

namespace adsdk {

/// What kind of ad a view shows.
enum class AdFormat { Banner, Interstitial, Rewarded, RewardedInterstitial };
const char* ToString(AdFormat format);

/// The picture of one visible ad, kept by the SDK on its overlay objects (a root that survives
/// scene loads, drawn over everything). The window draws it as a card; the buttons beside it
/// take the clicks, headless by object path as well: "AdOverlay/TopBanner",
/// "AdOverlay/BottomRightBanner", "AdOverlay/FullScreen/Action", "AdOverlay/FullScreen/Close".
class AdView : public engine::UIControl {
public:
    AdFormat format = AdFormat::Banner;
    /// Covers the window (full-screen ads) rather than sitting at its rectangle.
    bool fullScreen = false;
    AdCard card;
    /// A line under the card: the countdown of a rewarded ad, empty otherwise.
    std::string badge;
    /// The ad's SDK id.
    std::uint64_t adId = 0;
};

/// One ad the player can see now.
struct VisibleAd {
    AdFormat format;
    std::uint64_t adId;
    AdPosition position;
    std::string title;
    std::string link;
    /// Full-screen ads: whether the close control is offered.
    bool closable;
};

/// The ads visible in the current runtime, banners first, in the order they appeared.
std::vector<VisibleAd> VisibleAds(engine::Runtime& rt);

/// Name of the overlay's root object.
constexpr const char* kOverlayName = "AdOverlay";

/// Object paths of the overlay's controls, all reached by the screen's hit test at their
/// rectangles (the overlay is the last root from the frame a scene loads on). A full-screen ad
/// covers the window with its backdrop, which takes every press nothing else of the ad takes;
/// its call to action opens the card's link; its close control is active, drawn and reached
/// only once the ad may be closed: an interstitial Settings::interstitialCloseDelay seconds
/// (3 s) of real time after it was presented, a rewarded ad or rewarded interstitial from the
/// frame its Settings::rewardCountdown (5 s) earns the reward (VisibleAd::closable says so).
/// Before that a press at its place lands on the backdrop and does nothing.
constexpr const char* kFullScreenPath = "AdOverlay/FullScreen";
constexpr const char* kFullScreenBackdropPath = "AdOverlay/FullScreen/Backdrop";
constexpr const char* kFullScreenActionPath = "AdOverlay/FullScreen/Action";
constexpr const char* kFullScreenClosePath = "AdOverlay/FullScreen/Close";
/// Banners: a click opens the card's link.
constexpr const char* kTopBannerPath = "AdOverlay/TopBanner";
constexpr const char* kBottomRightBannerPath = "AdOverlay/BottomRightBanner";

}  // namespace adsdk
