/*
 * Requests, shows and hides ads of several formats through the ad SDK, and finds one of these
 * operations by its name. Start-up configures the SDK, starts it, and queues the first three loads
 * once it reports back. Banners, the interstitial and the rewarded ad are built, wired and then
 * loaded, and stay in members that the show methods test for null. Their events return by one
 * path: a handler queues a main-thread task, which raises the matching listener list if the
 * manager still resolves. The rewarded interstitial differs, as its object arrives only with a
 * successful load.
 */
#include "game/ads/AdsManagerAR.h"

#include "game/ads/AdsOperations.h"

#include "engine/core/Log.h"

namespace game {

using adsdk::AdService;

void AdsManagerAR::OnCreate() {
    if (instance) {
        // A later manager leaves before isLive_ is set and without touching instance, so the first
        // one stays in charge.
        Destroy(Owner());
        return;
    }
    instance = this;
    Owner().DontDestroyOnLoad();
    isLive_ = true;
}

void AdsManagerAR::OnStart() {
    // Keeps a duplicate whose start still runs from configuring and starting the SDK again.
    if (!isLive_) return;
    // Pausing and targeting are set before Start, because its callback leads to the first
    // requests.
    AdService::SetPauseAppOnBackground(true);
    adsdk::Targeting configuration;
    configuration.childDirected = adsdk::ChildDirected::Unspecified;
    configuration.testDevices = {"SIMULATOR", ""};
    AdService::SetTargeting(configuration);
    // The callbacks outlive this call, so they carry a Ref that is resolved when needed, not a raw
    // this.
    const engine::Ref<AdsManagerAR> self(this);
    AdService::Start([self](const adsdk::StartStatus&) {
        // The status is not told apart: the three ads are requested all the same.
        AdService::PostToMainThread([self] {
            AdsManagerAR* manager = self.Get();
            if (manager == nullptr) return;
            engine::Log::Info("Initialization complete");
            manager->LoadAllBanners();
        });
    });
}

adsdk::Request AdsManagerAR::NewRequest() {
    return adsdk::Request().WithKeyword(kSampleKeyword);
}

// A pointer to member names the list without needing the object, so self is resolved only inside
// the queued task. With &AdsManagerAR::OnAdClosedEvent, a live manager raises its own
// OnAdClosedEvent; if self resolves to null, the event is dropped.
void AdsManagerAR::RaiseOnMainThread(engine::Ref<AdsManagerAR> self,
                                     engine::ListenerList<> AdsManagerAR::*list) {
    // Runs on the SDK's thread and touches nothing of the manager: the list is raised on the
    // main thread, in the order of the events.
    AdService::PostToMainThread([self, list] {
        if (AdsManagerAR* manager = self.Get()) (manager->*list).Raise();
    });
}

void AdsManagerAR::LoadAllBanners() {
    RequestBannerAd();
    RequestMecBannerAd();
    RequestAndLoadInterstitialAd();
}

namespace {

// Wires the handlers every format shares; each only passes its event on to the main thread.
template <class Ad>
void AttachCommon(Ad& ad, const engine::Ref<AdsManagerAR>& self) {
    // Handlers are added, not replaced, so call this once for each new ad object; a second call
    // would raise every list twice per event. The lists carry no arguments, so a listener cannot
    // tell which format raised them.
    ad.onLoaded +=
        [self] { AdsManagerAR::RaiseOnMainThread(self, &AdsManagerAR::OnAdLoadedEvent); };
    ad.onLoadFailed += [self](const adsdk::AdFailure&) {
        AdsManagerAR::RaiseOnMainThread(self, &AdsManagerAR::OnAdFailedToLoadEvent);
    };
    ad.onOpened +=
        [self] { AdsManagerAR::RaiseOnMainThread(self, &AdsManagerAR::OnAdOpeningEvent); };
    ad.onClosed +=
        [self] { AdsManagerAR::RaiseOnMainThread(self, &AdsManagerAR::OnAdClosedEvent); };
}

}  // namespace

void AdsManagerAR::RequestBannerAd() {
    engine::Log::Info("Requesting Banner Ad.");
    // The assignment below destroys the old banner only after the new one is built, so the old one
    // is released first.
    if (bannerView) bannerView->Release();
    bannerView = std::make_unique<adsdk::Banner>(BannerId, adsdk::BannerSize::FullWidth(),
                                                 adsdk::AdPosition::Top);
    // Wired before Load, so that no event of the load can be missed.
    AttachCommon(*bannerView, engine::Ref<AdsManagerAR>(this));
    bannerView->Load(NewRequest());
}

void AdsManagerAR::RequestMecBannerAd() {
    engine::Log::Info("Requesting Mect Banner Ad.");
    if (bannerView1) bannerView1->Release();
    bannerView1 = std::make_unique<adsdk::Banner>(
        MidRectBanner, adsdk::BannerSize::MediumRectangle(), adsdk::AdPosition::BottomRight);
    AttachCommon(*bannerView1, engine::Ref<AdsManagerAR>(this));
    bannerView1->Load(NewRequest());
}

void AdsManagerAR::ShowSimpleBanner() {
    if (bannerView) bannerView->Show();
}

void AdsManagerAR::ShowRectBanner() {
    if (bannerView1) bannerView1->Show();
}

void AdsManagerAR::hideAllBanner() {
    if (bannerView1) bannerView1->Hide();
    if (bannerView) bannerView->Hide();
}

void AdsManagerAR::DestroyBannerAd_Med() {
    // The object stays in bannerView1, so ShowRectBanner can show it again without a new request.
    if (bannerView1) bannerView1->Hide();
}

void AdsManagerAR::DestroyBannerAd() {
    if (bannerView) bannerView->Hide();
}

void AdsManagerAR::RequestAndLoadInterstitialAd() {
    engine::Log::Info("Requesting Interstitial Ad.");
    if (interstitialAd) interstitialAd->Release();
    interstitialAd = std::make_unique<adsdk::Interstitial>(kInterstitialUnit);
    AttachCommon(*interstitialAd, engine::Ref<AdsManagerAR>(this));
    interstitialAd->Load(NewRequest());
}

void AdsManagerAR::ShowInterstitialAd() {
    // An ad that is absent, still loading or failed ends at the log line; no new request is made
    // here.
    if (interstitialAd && interstitialAd->IsLoaded()) {
        interstitialAd->Show();
        return;
    }
    engine::Log::Info("Interstitial ad is not ready yet");
}

void AdsManagerAR::DestroyInterstitialAd() {
    if (!interstitialAd) return;
    interstitialAd->Release();
    // Leaves the member null, so a second call returns early and ShowInterstitialAd logs until
    // another request.
    interstitialAd.reset();
}

void AdsManagerAR::RequestAndLoadRewardedAd() {
    engine::Log::Info("Requesting Rewarded Ad.");
    rewardedAd = std::make_unique<adsdk::Rewarded>(kRewardedUnit);
    const engine::Ref<AdsManagerAR> self(this);
    AttachCommon(*rewardedAd, self);
    // These two events are wired for the rewarded ad alone; the failure and reward details are not
    // passed on.
    rewardedAd->onShowFailed += [self](const adsdk::AdFailure&) {
        RaiseOnMainThread(self, &AdsManagerAR::OnAdFailedToShowEvent);
    };
    rewardedAd->onRewardEarned += [self](const adsdk::Reward&) {
        RaiseOnMainThread(self, &AdsManagerAR::OnUserEarnedRewardEvent);
    };
    rewardedAd->Load(NewRequest());
}

void AdsManagerAR::ShowRewardedAd() {
    if (rewardedAd) {
        rewardedAd->Show();
        return;
    }
    engine::Log::Info("Rewarded ad is not ready yet.");
}

void AdsManagerAR::RequestAndLoadRewardedInterstitialAd() {
    engine::Log::Info("Requesting Rewarded Interstitial Ad.");
    const engine::Ref<AdsManagerAR> self(this);
    // No ad object exists to wire before this static load, and an ad stored earlier stays until a
    // new one succeeds.
    adsdk::RewardedInterstitial::Load(
        kRewardedInterstitialUnit, NewRequest(),
        [self](std::shared_ptr<adsdk::RewardedInterstitial> ad, const adsdk::AdFailure* error) {
            if (error != nullptr || !ad) return;  // a failed load changes nothing
            // Stored and wired on the main thread, never here.
            AdService::PostToMainThread([self, ad] {
                AdsManagerAR* manager = self.Get();
                if (manager == nullptr) return;
                // Storing and wiring share one main-thread task, so a later task there cannot find
                // the ad without its clearing handlers.
                manager->rewardedInterstitialAd = ad;
                // Captures self but not ad: a handler holding the shared pointer to its own ad
                // would keep that ad alive. The reset is queued, so the ad is not dropped from
                // inside its own event.
                auto clear = [self] {
                    AdService::PostToMainThread([self] {
                        if (AdsManagerAR* m = self.Get()) m->rewardedInterstitialAd.reset();
                    });
                };
                ad->onDismissed += clear;
                ad->onPresentFailed += [clear](const adsdk::AdFailure&) { clear(); };
            });
        });
}

void AdsManagerAR::ShowRewardedInterstitialAd() {
    // This format raises none of the listener lists; its reward callback does nothing.
    if (rewardedInterstitialAd) rewardedInterstitialAd->Show([](const adsdk::Reward&) {});
}

void AdsManagerAR::RequestAndLoadAppOpenAd() {}

void AdsManagerAR::ShowAppOpenAd() {}

}  // namespace game

namespace game {

// The match is exact and case-sensitive: "hideAllBanner" gives its method, "HideAllBanner" gives
// null. The result is a pointer to member, so the caller needs a manager to call it on and must
// test for null first.
AdsOperation FindAdsOperation(std::string_view name) {
    struct Entry {
        std::string_view name;
        AdsOperation operation;
    };
    // A method can be found by name only if it is listed here. The app-open names resolve too, to
    // methods that do nothing.
    static constexpr Entry kOperations[] = {
        {"LoadAllBanners", &AdsManagerAR::LoadAllBanners},
        {"RequestBannerAd", &AdsManagerAR::RequestBannerAd},
        {"RequestMecBannerAd", &AdsManagerAR::RequestMecBannerAd},
        {"ShowSimpleBanner", &AdsManagerAR::ShowSimpleBanner},
        {"ShowRectBanner", &AdsManagerAR::ShowRectBanner},
        {"hideAllBanner", &AdsManagerAR::hideAllBanner},
        {"DestroyBannerAd_Med", &AdsManagerAR::DestroyBannerAd_Med},
        {"DestroyBannerAd", &AdsManagerAR::DestroyBannerAd},
        {"RequestAndLoadInterstitialAd", &AdsManagerAR::RequestAndLoadInterstitialAd},
        {"ShowInterstitialAd", &AdsManagerAR::ShowInterstitialAd},
        {"DestroyInterstitialAd", &AdsManagerAR::DestroyInterstitialAd},
        {"RequestAndLoadRewardedAd", &AdsManagerAR::RequestAndLoadRewardedAd},
        {"ShowRewardedAd", &AdsManagerAR::ShowRewardedAd},
        {"RequestAndLoadRewardedInterstitialAd",
         &AdsManagerAR::RequestAndLoadRewardedInterstitialAd},
        {"ShowRewardedInterstitialAd", &AdsManagerAR::ShowRewardedInterstitialAd},
        {"RequestAndLoadAppOpenAd", &AdsManagerAR::RequestAndLoadAppOpenAd},
        {"ShowAppOpenAd", &AdsManagerAR::ShowAppOpenAd},
    };
    for (const Entry& e : kOperations) {
        if (e.name == name) return e.operation;
    }
    return nullptr;
}

}  // namespace game
