/*
 * Runs the bot against a test ad network and checks the timing of its closes from both sides. Each
 * ad must still be open shortly before its delay ends and be gone a second of play later. The log
 * counts then show that each kind was closed exactly once.
 */
#include <gtest/gtest.h>

#include "bot/Autoplay.h"
#include "game/ads/AdsManagerAR.h"
#include "packages/adsdk/AdOverlay.h"
#include "tests/support/SceneFixture.h"

namespace {

class AdsBot : public testing_support::SceneFixture {};

// A player closes each full-screen ad once its close control shows, and only then.
TEST_F(AdsBot, TheBotClosesFullScreenAdsOnceTheyLetIt) {
    adsdk::Settings s;
    s.network = adsdk::Network::Test;
    s.interstitialCloseDelay = 3.0f;
    s.rewardCountdown = 5.0f;
    adsdk::Install(Rt(), s);
    Rt().RegisterScene("Ads", [](engine::Runtime& rt) {
        rt.CreateObject("AdsManager").AddComponent<game::AdsManagerAR>();
    });
    Rt().LoadSceneNow("Ads");
    bot::Autoplay player;
    auto play = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            // The bot acts before the frame runs, so that frame sees its input.
            player.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
        }
    };
    auto fullScreen = [&] {
        int n = 0;
        // Each ad that is not a banner adds one, so banners may stay up without upsetting the
        // counts.
        for (const auto& ad : adsdk::VisibleAds(Rt())) n += ad.format != adsdk::AdFormat::Banner;
        return n;
    };
    play(5);
    game::AdsManagerAR* ads = game::AdsManagerAR::Instance();
    ads->RequestAndLoadRewardedAd();

    struct Case {
        void (game::AdsManagerAR::*show)();
        int stillOpenAfter;  // frames: the wait before the close control
    };
    // Five frames short of each delay at 60 frames a second: 3 s is 180 frames and 5 s is 300.
    const Case cases[] = {{&game::AdsManagerAR::ShowInterstitialAd, 175},
                          {&game::AdsManagerAR::ShowRewardedAd, 295}};
    for (const Case& c : cases) {
        play(2);
        (ads->*c.show)();
        play(c.stillOpenAfter);
        EXPECT_EQ(fullScreen(), 1);
        play(60);
        EXPECT_EQ(fullScreen(), 0);
    }
    EXPECT_EQ(Infos("Ad closed: interstitial"), 1);
    EXPECT_EQ(Infos("Ad closed: rewarded ad"), 1);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
