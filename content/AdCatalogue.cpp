/*
 * Builds a fixed list of promotional cards, hands it to the ad SDK along with the caller's network
 * and seed, and creates the scene object that carries the ads manager component. InstallAds
 * fetches the cards itself, so callers choose only the network and the seed.
 */
#include "content/AdCatalogue.h"

#include "engine/scene/Runtime.h"
#include "game/ads/AdsManagerAR.h"

namespace content {

std::vector<adsdk::AdCard> HouseAdCards() {
    // Assigns the fields by name, so the order of AdCard's members doesn't matter here. The two
    // colours share a type and the compiler can't catch a swap: background comes first, then
    // accent.
    auto card = [](const char* title, const char* body, const char* action, const char* link,
                   engine::Vec4 background, engine::Vec4 accent) {
        adsdk::AdCard c;
        c.title = title;
        c.body = body;
        c.callToAction = action;
        c.link = link;
        c.background = background;
        c.accent = accent;
        return c;
    };
    return {
        card("Car Factory: Paint Shop", "Twelve new body colours are waiting in the paint shop.",
             "Play now", "https://carfactory.example/paint-shop", {0.11f, 0.16f, 0.32f, 1.0f},
             {0.98f, 0.55f, 0.18f, 1.0f}),
        card("Test Drive Weekend", "Take the finished car round the test track.", "Drive",
             "https://carfactory.example/test-drive", {0.08f, 0.26f, 0.2f, 1.0f},
             {0.45f, 0.9f, 0.5f, 1.0f}),
        card("Robot Arm Academy", "Learn to weld a chassis point by point.", "Learn more",
             "https://carfactory.example/academy", {0.3f, 0.1f, 0.12f, 1.0f},
             {1.0f, 0.82f, 0.25f, 1.0f}),
        card("Chain Hoist Pro", "Lift, dip and fit: the hoist does the heavy work.", "Get it",
             "https://carfactory.example/hoist", {0.2f, 0.2f, 0.24f, 1.0f},
             {0.35f, 0.7f, 1.0f, 1.0f}),
    };
}

void InstallAds(engine::Runtime& rt, adsdk::Network network, std::uint32_t seed) {
    adsdk::Settings settings;
    settings.network = network;
    settings.seed = seed;
    settings.catalogue = HouseAdCards();
    // The settings are moved from here, so any further field has to be set above this call.
    adsdk::Install(rt, std::move(settings));
}

void AddAdsManager(engine::Runtime& rt) {
    rt.CreateObject("AdsManager").AddComponent<game::AdsManagerAR>();
}

}  // namespace content
