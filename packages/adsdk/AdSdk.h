#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/math/Math.h"

namespace engine {
class Runtime;
}

namespace adsdk {

/// Which network serves the ads: our own house cards, an always-filling test network with no
/// delay, or none at all (every load fails with no fill).
enum class Network { House, Test, None };

/// Parses "house", "test" or "none".
bool ParseNetwork(std::string_view text, Network* out);
const char* ToString(Network network);

/// One creative of the house network: a card drawn by the UI layer.
struct AdCard {
    std::string title;
    std::string body;
    std::string callToAction;
    /// Opened when the player clicks the card (http or https only).
    std::string link;
    engine::Vec4 background{0.1f, 0.1f, 0.1f, 1.0f};
    engine::Vec4 accent{1.0f, 0.6f, 0.2f, 1.0f};
    engine::Vec4 text{1.0f, 1.0f, 1.0f, 1.0f};
};

/// How the SDK of one runtime behaves; set before the game starts.
struct Settings {
    Network network = Network::Test;
    /// Seeds the latency and fill draws, so that a headless run repeats.
    std::uint32_t seed = 1;
    /// The house network's cards; at most kMaxCards are kept.
    std::vector<AdCard> catalogue;
    /// House network: share of requests that fill, and the range of load latency in seconds.
    float fillRate = 0.9f;
    float minLatency = 0.25f;
    float maxLatency = 1.5f;
    /// Seconds before an interstitial offers its close control.
    float interstitialCloseDelay = 3.0f;
    /// Seconds a rewarded ad plays before its reward is earned and it can be closed.
    float rewardCountdown = 5.0f;

    static constexpr std::size_t kMaxCards = 64;
};

/// Installs the SDK into a runtime (replacing any settings made before it was first used).
void Install(engine::Runtime& rt, Settings settings);

enum class ChildDirected { Unspecified, Yes, No };

/// Global settings of every request.
struct Targeting {
    ChildDirected childDirected = ChildDirected::Unspecified;
    std::vector<std::string> testDevices;
};

/// What initialisation reports; the SDK is always ready once it completes.
struct StartStatus {
    bool ready = true;
};

/// One ad request: keywords only.
class Request {
public:
    /// Adds a keyword (at most 16 are kept, each cut to 64 bytes).
    Request& WithKeyword(std::string keyword);
    const std::vector<std::string>& Keywords() const { return keywords_; }

private:
    std::vector<std::string> keywords_;
};

/// Why a load or a show failed.
struct AdFailure {
    enum Code { NoFill = 1, NotReady = 2, AlreadyShowing = 3, Internal = 9 };
    int code = Internal;
    std::string message;
};

/// What a rewarded ad gives.
struct Reward {
    std::string type = "coins";
    double amount = 10.0;
};

/// A banner's size in screen pixels of the 1280x720 layout. The full-width banner spans the screen
/// width.
struct BannerSize {
    int width = 320;
    int height = 50;
    bool fullWidth = false;

    static BannerSize FullWidth() { return {0, 50, true}; }
    static BannerSize MediumRectangle() { return {300, 250, false}; }
};

enum class AdPosition { Top, Bottom, TopLeft, TopRight, BottomLeft, BottomRight, Center };
const char* ToString(AdPosition position);

/// An SDK event: handlers are added on the main thread and called, in the order added, on
/// the SDK's own thread. A handler that touches game state must pass its work to the main
/// thread with AdService::PostToMainThread.
template <class... Args>
class AdEvent {
public:
    using Handler = std::function<void(Args...)>;
    AdEvent& operator+=(Handler handler) {
        auto next =
            std::make_shared<std::vector<Handler>>(handlers_ ? *handlers_ : std::vector<Handler>{});
        next->push_back(std::move(handler));
        handlers_ = std::move(next);
        return *this;
    }
    /// The handlers as they are now; what the SDK's thread calls for an event raised later.
    std::shared_ptr<const std::vector<Handler>> Snapshot() const { return handlers_; }

private:
    std::shared_ptr<const std::vector<Handler>> handlers_;
};

namespace detail {
class Core;
struct EventSet;
}  // namespace detail

/// The SDK's entry points, for the runtime that is current.
class AdService {
public:
    /// Whether the app pauses while a full-screen ad covers it (the phone option; kept).
    static void SetPauseAppOnBackground(bool pause);
    static void SetTargeting(const Targeting& configuration);
    /// Starts the SDK; `onComplete` is called on the SDK's thread once it is ready.
    static void Start(std::function<void(const StartStatus&)> onComplete);
    /// Queues an action for the main thread; the frame loop runs it once it is due, in the order
    /// of the events that queued them. From an SDK event handler it is due with that event.
    static void PostToMainThread(std::function<void()> action);

    /// Times Start was called in this runtime (tests).
    static int StartCount();
    static const Targeting& CurrentTargeting();
    static bool PauseAppOnBackground();
};

/// A banner: created with its unit, size and position; shown once loaded until hidden.
class Banner {
public:
    Banner(std::string unitId, BannerSize size, AdPosition position);
    ~Banner();
    Banner(const Banner&) = delete;
    Banner& operator=(const Banner&) = delete;

    AdEvent<> onLoaded;
    AdEvent<const AdFailure&> onLoadFailed;
    /// The player clicked the banner and its link opened.
    AdEvent<> onOpened;
    /// The player came back from the banner's link.
    AdEvent<> onClosed;

    void Load(const Request& request);
    void Show();
    void Hide();
    /// Releases the banner: it disappears and raises no further events.
    void Release();

    const std::string& UnitId() const { return unitId_; }
    std::uint64_t Id() const { return id_; }
    /// The handlers as they are now (the SDK hands them to its thread).
    detail::EventSet Events() const;

private:
    std::string unitId_;
    std::weak_ptr<detail::Core> core_;
    std::uint64_t id_;
};

/// A full-screen ad that closes after a few seconds when the player asks.
/// Releasing it (or destroying the object) while it shows leaves it on screen until the player
/// closes it: it still earns its reward and raises its events to the handlers it had then. One
/// that is not showing goes at once and raises nothing more.
class Interstitial {
public:
    explicit Interstitial(std::string unitId);
    ~Interstitial();
    Interstitial(const Interstitial&) = delete;
    Interstitial& operator=(const Interstitial&) = delete;

    AdEvent<> onLoaded;
    AdEvent<const AdFailure&> onLoadFailed;
    AdEvent<> onOpened;
    AdEvent<const AdFailure&> onShowFailed;
    AdEvent<> onClosed;

    void Load(const Request& request);
    /// Whether the load has completed with an ad, as the main thread sees it.
    bool IsLoaded() const;
    void Show();
    void Release();

    std::uint64_t Id() const { return id_; }
    /// The handlers as they are now (the SDK hands them to its thread).
    detail::EventSet Events() const;

private:
    std::string unitId_;
    std::weak_ptr<detail::Core> core_;
    std::uint64_t id_;
};

/// A full-screen ad with a countdown; the reward is earned when it ends.
/// Releasing it (or destroying the object) while it shows leaves it on screen until the player
/// closes it: it still earns its reward and raises its events to the handlers it had then. One
/// that is not showing goes at once and raises nothing more.
class Rewarded {
public:
    explicit Rewarded(std::string unitId);
    ~Rewarded();
    Rewarded(const Rewarded&) = delete;
    Rewarded& operator=(const Rewarded&) = delete;

    AdEvent<> onLoaded;
    AdEvent<const AdFailure&> onLoadFailed;
    AdEvent<> onOpened;
    AdEvent<const AdFailure&> onShowFailed;
    AdEvent<const Reward&> onRewardEarned;
    AdEvent<> onClosed;

    void Load(const Request& request);
    bool IsLoaded() const;
    /// Shows the ad; one that has not loaded fails to show.
    void Show();

    std::uint64_t Id() const { return id_; }
    /// The handlers as they are now (the SDK hands them to its thread).
    detail::EventSet Events() const;

private:
    std::string unitId_;
    std::weak_ptr<detail::Core> core_;
    std::uint64_t id_;
};

/// A rewarded full-screen ad that is handed over by its load callback.
/// Releasing it (or destroying the object) while it shows leaves it on screen until the player
/// closes it: it still earns its reward and raises its events to the handlers it had then. One
/// that is not showing goes at once and raises nothing more.
class RewardedInterstitial {
public:
    using LoadCallback =
        std::function<void(std::shared_ptr<RewardedInterstitial> ad, const AdFailure* error)>;
    /// Loads one; `callback` gets the ad or the error on the SDK's thread.
    static void Load(std::string unitId, const Request& request, LoadCallback callback);

    ~RewardedInterstitial();
    RewardedInterstitial(const RewardedInterstitial&) = delete;
    RewardedInterstitial& operator=(const RewardedInterstitial&) = delete;

    AdEvent<> onPresented;
    AdEvent<const AdFailure&> onPresentFailed;
    AdEvent<> onDismissed;

    void Show(std::function<void(const Reward&)> onReward);

    std::uint64_t Id() const { return id_; }
    /// The handlers as they are now (the SDK hands them to its thread).
    detail::EventSet Events() const;

    /// Made by Load only.
    RewardedInterstitial(std::weak_ptr<detail::Core> core, std::uint64_t id);

private:
    std::weak_ptr<detail::Core> core_;
    std::uint64_t id_;
};

}  // namespace adsdk
