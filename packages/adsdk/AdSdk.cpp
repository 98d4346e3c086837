/*
 * Puts the public ad classes and service calls on top of the current runtime's Core, which does
 * the actual work. Creating an ad makes an entry in the Core, and the ad object holds that entry's
 * id with a weak reference to the Core, so its calls do nothing once the Core is gone. Loads and
 * full-screen shows travel as a Command carrying a snapshot of the handlers, while a banner's
 * visibility is written straight into its entry. Destroying an ad object releases its entry.
 */
#include "packages/adsdk/AdSdk.h"

#include "packages/adsdk/AdNetwork.h"
#include "packages/adsdk/AdOverlaySystem.h"

namespace adsdk {

using detail::Command;
using detail::CommandType;
using detail::Core;
using detail::CurrentCore;
using detail::EventSet;
using detail::Kind;
using detail::MainAd;

// The match is exact and case-sensitive. On any other text *out keeps its old value, so a caller
// can preset a default.
bool ParseNetwork(std::string_view text, Network* out) {
    if (text == "house") {
        *out = Network::House;
    } else if (text == "test") {
        *out = Network::Test;
    } else if (text == "none") {
        *out = Network::None;
    } else {
        return false;
    }
    return true;
}

const char* ToString(Network network) {
    switch (network) {
        case Network::House:
            return "house";
        case Network::Test:
            return "test";
        case Network::None:
            return "none";
    }
    // Reached only by a value outside the enumerators, such as a bad cast; callers still get a
    // valid string.
    return "house";
}

Request& Request::WithKeyword(std::string keyword) {
    // Keywords past the sixteenth are dropped silently. The length is cut in bytes, so a 70-byte
    // keyword keeps its first 64.
    if (keywords_.size() < 16) {
        if (keyword.size() > 64) keyword.resize(64);
        keywords_.push_back(std::move(keyword));
    }
    return *this;
}

void AdService::SetPauseAppOnBackground(bool pause) {
    CurrentCore()->pauseAppOnBackground = pause;
}

void AdService::SetTargeting(const Targeting& configuration) {
    CurrentCore()->targeting = configuration;
}

void AdService::Start(std::function<void(const StartStatus&)> onComplete) {
    auto core = CurrentCore();
    // Counts calls rather than completions: it goes up before the command is even submitted.
    ++core->startCount;
    Command c;
    c.type = CommandType::Start;
    c.events.onStarted = std::move(onComplete);
    core->Submit(std::move(c));
}

void AdService::PostToMainThread(std::function<void()> action) {
    // Inside an event handler the action must go to the core raising that event, which keeps it
    // due with the event; looking up the current runtime's core is left to calls from outside
    // handlers.
    if (Core* raising = detail::RaisingCore()) {
        raising->PostFromWorker(std::move(action));
        return;
    }
    CurrentCore()->PostFromMain(std::move(action));
}

int AdService::StartCount() {
    return CurrentCore()->startCount;
}

const Targeting& AdService::CurrentTargeting() {
    return CurrentCore()->targeting;
}

bool AdService::PauseAppOnBackground() {
    return CurrentCore()->pauseAppOnBackground;
}

namespace {

// Shared by the constructors of the three ad classes that callers build directly. The entry's
// callback captures the raw object pointer, which relies on those classes being non-copyable and
// on their destructors releasing the entry.
template <class Ad>
std::uint64_t Register(Ad* self, Kind kind, BannerSize size, AdPosition position,
                       std::weak_ptr<Core>* coreOut) {
    auto core = CurrentCore();
    *coreOut = core;
    const std::uint64_t id = core->NewAd(kind, size, position);
    core->Find(id)->events = [self] { return self->Events(); };
    return id;
}

// The handlers are fixed when the command is made: one added after Load() is not in that load's
// set, because += builds a new list and leaves earlier snapshots as they were.
void SubmitFor(const std::weak_ptr<Core>& weak, CommandType type, std::uint64_t id, Kind kind,
               EventSet events) {
    auto core = weak.lock();
    if (!core) return;
    // A released ad that still shows takes no more commands from its object.
    if (const MainAd* ad = core->Find(id); ad == nullptr || ad->released) return;
    Command c;
    c.type = type;
    c.adId = id;
    c.kind = kind;
    c.events = std::move(events);
    core->Submit(std::move(c));
}

// `last` carries the handlers a full-screen ad may still need after its object is gone. Banners
// leave it empty, since a released banner raises nothing more.
void ReleaseFor(const std::weak_ptr<Core>& weak, std::uint64_t id, EventSet last = {}) {
    if (auto core = weak.lock()) core->Release(id, std::move(last));
}

}  // namespace

// ---- banner ----

Banner::Banner(std::string unitId, BannerSize size, AdPosition position)
    : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Banner, size, position, &core_);
}

Banner::~Banner() {
    ReleaseFor(core_, id_);
}

detail::EventSet Banner::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Banner::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Banner, Events());
}

void Banner::Show() {
    auto core = core_.lock();
    if (!core) return;
    // Acts on the entry at once, without a command, and does not wait for a load. The dirty flag
    // is set only on a real change, so calling this every frame costs no more than the lookup.
    if (MainAd* ad = core->Find(id_); ad != nullptr && !ad->shown) {
        ad->shown = true;
        core->dirty_ = true;
    }
}

void Banner::Hide() {
    auto core = core_.lock();
    if (!core) return;
    if (MainAd* ad = core->Find(id_); ad != nullptr && ad->shown) {
        ad->shown = false;
        core->dirty_ = true;
    }
}

void Banner::Release() {
    ReleaseFor(core_, id_);
}

// ---- interstitial ----

Interstitial::Interstitial(std::string unitId) : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Interstitial, BannerSize{}, AdPosition::Center, &core_);
}

Interstitial::~Interstitial() {
    // The event members still exist in the destructor's body, so they can be read here. Each
    // snapshot shares ownership of its handler list, which therefore outlives this object.
    ReleaseFor(core_, id_, Events());
}

detail::EventSet Interstitial::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.failedToShow = onShowFailed.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Interstitial::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Interstitial, Events());
}

bool Interstitial::IsLoaded() const {
    auto core = core_.lock();
    if (!core) return false;
    const MainAd* ad = core->Find(id_);
    // An id the core no longer knows counts as not loaded.
    return ad != nullptr && ad->loaded;
}

void Interstitial::Show() {
    // Readiness is not checked here; the command is submitted even when IsLoaded() is false, and a
    // refusal arrives through onShowFailed.
    SubmitFor(core_, CommandType::Show, id_, Kind::Interstitial, Events());
}

void Interstitial::Release() {
    ReleaseFor(core_, id_, Events());
}

// ---- rewarded ----

Rewarded::Rewarded(std::string unitId) : unitId_(std::move(unitId)) {
    id_ = Register(this, Kind::Rewarded, BannerSize{}, AdPosition::Center, &core_);
}

Rewarded::~Rewarded() {
    ReleaseFor(core_, id_, Events());
}

detail::EventSet Rewarded::Events() const {
    EventSet e;
    e.loaded = onLoaded.Snapshot();
    e.failedToLoad = onLoadFailed.Snapshot();
    e.opening = onOpened.Snapshot();
    e.failedToShow = onShowFailed.Snapshot();
    e.reward = onRewardEarned.Snapshot();
    e.closed = onClosed.Snapshot();
    return e;
}

void Rewarded::Load(const Request&) {
    SubmitFor(core_, CommandType::Load, id_, Kind::Rewarded, Events());
}

bool Rewarded::IsLoaded() const {
    auto core = core_.lock();
    if (!core) return false;
    const MainAd* ad = core->Find(id_);
    return ad != nullptr && ad->loaded;
}

void Rewarded::Show() {
    SubmitFor(core_, CommandType::Show, id_, Kind::Rewarded, Events());
}

// ---- rewarded interstitial ----

void RewardedInterstitial::Load(std::string unitId, const Request&, LoadCallback callback) {
    // The object is made before the outcome is known and travels inside the command's event set,
    // which owns it until the callback can take it over. If nobody keeps the pointer, the last
    // owner to let go destroys the ad and so releases its entry.
    auto core = CurrentCore();
    const std::uint64_t id =
        core->NewAd(Kind::RewardedInterstitial, BannerSize{}, AdPosition::Center);
    auto ad = std::make_shared<RewardedInterstitial>(core, id);
    // The mirror entry must not keep its own ad alive: it holds the ad weakly.
    core->Find(id)->events = [weak = std::weak_ptr<RewardedInterstitial>(ad)] {
        // Once the ad is destroyed the lock fails, and the entry sees an empty set instead of a
        // dangling object.
        if (auto a = weak.lock()) return a->Events();
        return EventSet{};
    };
    EventSet e;
    e.loadCallback = std::move(callback);
    e.loadedAd = std::move(ad);
    SubmitFor(core, CommandType::Load, id, Kind::RewardedInterstitial, std::move(e));
}

RewardedInterstitial::RewardedInterstitial(std::weak_ptr<detail::Core> core, std::uint64_t id)
    : core_(std::move(core)), id_(id) {}

RewardedInterstitial::~RewardedInterstitial() {
    ReleaseFor(core_, id_, Events());
}

// Has no load handlers, because the outcome of a load goes to the LoadCallback, and no reward
// handler, because Show() adds that one itself.
detail::EventSet RewardedInterstitial::Events() const {
    EventSet e;
    e.opening = onPresented.Snapshot();
    e.failedToShow = onPresentFailed.Snapshot();
    e.closed = onDismissed.Snapshot();
    return e;
}

void RewardedInterstitial::Show(std::function<void(const Reward&)> onReward) {
    EventSet e = Events();
    // The reward callback belongs to this one show: it is placed in the command's set and not
    // stored in the object, so a later Events() call does not include it.
    e.onReward = std::move(onReward);
    SubmitFor(core_, CommandType::Show, id_, Kind::RewardedInterstitial, std::move(e));
}

}  // namespace adsdk
