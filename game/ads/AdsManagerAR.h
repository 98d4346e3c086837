#pragma once

#include <memory>
#include <string>

#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Controls.h"
#include "packages/adsdk/AdSdk.h"

namespace game {

/// The one component through which the game talks to the ad SDK. The first manager created
/// survives scene loads and is the class-wide instance; later ones destroy their own object.
/// It configures and initialises the SDK once, then loads the top banner, the medium
/// rectangle and an interstitial. Every SDK event reaches the main thread through the SDK's
/// main-thread queue, so the listener lists always run on the main thread, in event order.
class AdsManagerAR : public engine::Component {
public:
    /// The live manager; set by the first manager created.
    static inline engine::Ref<AdsManagerAR> instance;
    static AdsManagerAR* Instance() { return instance.Get(); }

    /// Ad unit of the top banner (editor).
    std::string BannerId = "house-app-4217530968412507/5803216694";
    /// Ad unit of the medium-rectangle banner (editor).
    std::string MidRectBanner = "house-app-4217530968412507/7291384520";

    /// The top banner; owned here.
    std::unique_ptr<adsdk::Banner> bannerView;
    /// The medium-rectangle banner; owned here.
    std::unique_ptr<adsdk::Banner> bannerView1;
    /// The current interstitial; owned here.
    std::unique_ptr<adsdk::Interstitial> interstitialAd;
    /// The current rewarded ad; owned here.
    std::unique_ptr<adsdk::Rewarded> rewardedAd;
    /// Set when a rewarded interstitial has loaded; cleared when it is dismissed or fails to
    /// present. Only the main thread reads or writes it.
    std::shared_ptr<adsdk::RewardedInterstitial> rewardedInterstitialAd;

    /// Frame-time accumulator of the frame-rate readout; unused.
    float deltaTime = 0.0f;
    /// App-open state; unused.
    bool isShowingAppOpenAd = false;

    /// A banner, the interstitial or the rewarded ad has loaded (main thread).
    engine::ListenerList<> OnAdLoadedEvent;
    /// A banner, the interstitial or the rewarded ad failed to load (main thread).
    engine::ListenerList<> OnAdFailedToLoadEvent;
    /// A banner, the interstitial or the rewarded ad opened (main thread).
    engine::ListenerList<> OnAdOpeningEvent;
    /// The rewarded ad failed to show (main thread).
    engine::ListenerList<> OnAdFailedToShowEvent;
    /// The player earned the rewarded ad's reward (main thread).
    engine::ListenerList<> OnUserEarnedRewardEvent;
    /// A banner, the interstitial or the rewarded ad closed (main thread).
    engine::ListenerList<> OnAdClosedEvent;

    /// Switch of the frame-rate readout (editor); unused.
    bool showFpsMeter = true;
    /// The frame-rate readout (editor); unused.
    engine::Ref<engine::TextLabel> fpsMeter;

    /// Ad unit of the interstitial, a build setting.
    static constexpr const char* kInterstitialUnit = "house-app-4217530968412507/1938475620";
    /// The network's published test unit for rewarded ads.
    static constexpr const char* kRewardedUnit = "house-app-0000000000000000/0000000002";
    /// The network's published test unit for rewarded interstitials.
    static constexpr const char* kRewardedInterstitialUnit =
        "house-app-0000000000000000/0000000003";
    /// The keyword of every request.
    static constexpr const char* kSampleKeyword = "car factory game";

    /// Requests the top banner, the medium rectangle and the interstitial, in this order.
    void LoadAllBanners();
    /// Creates and loads the top banner, releasing the one before.
    void RequestBannerAd();
    /// Creates and loads the medium-rectangle banner, releasing the one before.
    void RequestMecBannerAd();
    /// Shows the top banner if there is one.
    void ShowSimpleBanner();
    /// Shows the medium-rectangle banner if there is one.
    void ShowRectBanner();
    /// Hides the medium-rectangle banner, then the top banner, each if there is one.
    void hideAllBanner();
    /// Hides the medium-rectangle banner if there is one (it is kept).
    void DestroyBannerAd_Med();
    /// Hides the top banner if there is one (it is kept).
    void DestroyBannerAd();
    /// Creates and loads an interstitial, releasing the one before.
    void RequestAndLoadInterstitialAd();
    /// Shows the interstitial if it has loaded; otherwise logs.
    void ShowInterstitialAd();
    /// Releases the interstitial if there is one.
    void DestroyInterstitialAd();
    /// Creates and loads a rewarded ad, replacing the one before.
    void RequestAndLoadRewardedAd();
    /// Asks the SDK to show the rewarded ad if there is one, loaded or not; otherwise logs.
    void ShowRewardedAd();
    /// Loads a rewarded interstitial; it is stored when its load succeeds.
    void RequestAndLoadRewardedInterstitialAd();
    /// Shows the stored rewarded interstitial if there is one.
    void ShowRewardedInterstitialAd();
    /// App-open ads are not offered: does nothing.
    void RequestAndLoadAppOpenAd();
    /// App-open ads are not offered: does nothing.
    void ShowAppOpenAd();

protected:
    void OnCreate() override;
    void OnStart() override;

private:
    /// A fresh request with the sample keyword.
    static adsdk::Request NewRequest();

public:
    /// Called on the SDK's thread: queues `list` of the manager `self` to be raised on the
    /// main thread with the event being raised.
    static void RaiseOnMainThread(engine::Ref<AdsManagerAR> self,
                                  engine::ListenerList<> AdsManagerAR::*list);

private:
    // Set once this manager has passed the instance rule on create.
    bool isLive_ = false;
};

}  // namespace game
