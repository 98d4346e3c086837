/*
 * Puts the simulated ads on the screen and turns presses on them into commands for the core.
 * AdSystem owns the core and reads its main-thread ad entries: each UpdateOverlay refreshes the
 * close control and countdown, then, if the entries are marked dirty, matches the scene objects to
 * them and logs what appeared or went. The objects hang under one root that outlives scene loads
 * and are built on first need, then hidden and shown again. Their buttons call AdClicks, which
 * opens the ad's link or submits a Click or Close command carrying the ad's handlers as they are
 * at that moment.
 */
#include "packages/adsdk/AdOverlaySystem.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenFocus.h"

namespace adsdk {
namespace {

using detail::Command;
using detail::CommandType;
using detail::Core;
using detail::Kind;
using detail::MainAd;

const char* PositionName(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return "Top";
        case AdPosition::Bottom:
            return "Bottom";
        case AdPosition::TopLeft:
            return "TopLeft";
        case AdPosition::TopRight:
            return "TopRight";
        case AdPosition::BottomLeft:
            return "BottomLeft";
        case AdPosition::BottomRight:
            return "BottomRight";
        case AdPosition::Center:
            return "Center";
    }
    // Reached only by a value outside the enum; AnchorOf falls back to the top in the same way.
    return "Top";
}

// Fractions of the screen with y counted from the bottom, so TopRight is {1, 1} and Bottom is
// {0.5, 0}. Fill tests for exactly 0 and 1 to decide which edges to pull an ad in from.
engine::Vec2 AnchorOf(AdPosition p) {
    switch (p) {
        case AdPosition::Top:
            return {0.5f, 1.0f};
        case AdPosition::Bottom:
            return {0.5f, 0.0f};
        case AdPosition::TopLeft:
            return {0.0f, 1.0f};
        case AdPosition::TopRight:
            return {1.0f, 1.0f};
        case AdPosition::BottomLeft:
            return {0.0f, 0.0f};
        case AdPosition::BottomRight:
            return {1.0f, 0.0f};
        case AdPosition::Center:
            return {0.5f, 0.5f};
    }
    return {0.5f, 1.0f};
}

// Wider than any window: a full-width banner or a full-screen backdrop reaches every edge.
constexpr float kCoverAll = 8192.0f;
constexpr float kMargin = 8.0f;

// Wording for the log lines. Full width is tested first, so such a banner gets that label whatever
// its width and height say.
const char* FormatLabel(const MainAd& ad) {
    switch (ad.kind) {
        case Kind::Banner:
            if (ad.size.fullWidth) return "full-width banner";
            if (ad.size.width == 300 && ad.size.height == 250) return "medium rectangle";
            return "banner";
        case Kind::Interstitial:
            return "interstitial";
        case Kind::Rewarded:
            return "rewarded ad";
        case Kind::RewardedInterstitial:
            return "rewarded interstitial";
    }
    return "ad";
}

// A banner needs both its load and the game's wish to show it, while a full-screen ad counts from
// the moment it is presenting. Clicks, the visible list and the overlay all ask here, so they
// agree on what is up.
bool IsVisible(const MainAd& ad) {
    if (ad.kind == Kind::Banner) return ad.loaded && ad.shown;
    return ad.presenting;
}

}  // namespace

namespace detail {

// Creates the system on first use, with default settings and the runtime's own seed. The reference
// is taken before the pointer is moved away and stays good, since only ownership moves. Once this
// has run, a later Install finds a system and its settings are ignored.
AdSystem& SystemOf(engine::Runtime& rt) {
    if (auto* s = rt.GetSystem<AdSystem>()) return *s;
    Settings defaults;
    defaults.seed = rt.Options().seed;
    auto system = std::make_unique<AdSystem>(rt, std::move(defaults));
    AdSystem& ref = *system;
    rt.AddSystem(std::move(system));
    return ref;
}

std::shared_ptr<Core> CurrentCore() {
    return SystemOf(engine::Runtime::Current()).GetCore();
}

}  // namespace detail

// The position is the place's index, bound when the button was made, so the ad is looked up at
// press time. Walking the map in id order picks the same banner that UpdateOverlay puts in that
// place. Does nothing once the core is gone.
void AdClicks::ClickBanner(int position) {
    auto c = core.lock();
    if (!c) return;
    for (auto& [id, ad] : c->ads_) {
        if (ad.kind == Kind::Banner && IsVisible(ad) && static_cast<int>(ad.position) == position) {
            GetRuntime().GetPlatform().OpenAddress(ad.card.link);
            Command cmd;
            cmd.type = CommandType::Click;
            cmd.adId = id;
            // An empty std::function would throw when called, so an ad without handlers sends an
            // empty set.
            if (ad.events) cmd.events = ad.events();
            c->Submit(std::move(cmd));
            return;
        }
    }
}

// Opens the link and nothing more: no command is sent, and the ad stays up until it is closed.
void AdClicks::ClickAction() {
    auto c = core.lock();
    auto* system = GetRuntime().GetSystem<AdSystem>();
    if (!c || system == nullptr) return;
    if (MainAd* ad = c->Find(system->FullScreenAd())) {
        GetRuntime().GetPlatform().OpenAddress(ad->card.link);
    }
}

// Checks Closable again because the close control is only switched on or off once per
// UpdateOverlay. Sends the command without touching the ad's entry, so the ad stays on screen
// until its presenting flag is cleared elsewhere.
void AdClicks::ClickClose() {
    auto c = core.lock();
    auto* system = GetRuntime().GetSystem<AdSystem>();
    if (!c || system == nullptr) return;
    const std::uint64_t id = system->FullScreenAd();
    MainAd* ad = c->Find(id);
    if (ad == nullptr || !system->Closable(*ad)) return;
    Command cmd;
    cmd.type = CommandType::Close;
    cmd.adId = id;
    if (ad->events) cmd.events = ad->events();
    c->Submit(std::move(cmd));
}

// Returns the lowest id that is presenting, or 0 for none; ad ids start at 1, so 0 can't be
// mistaken for an ad.
std::uint64_t AdSystem::FullScreenAd() const {
    for (const auto& [id, ad] : core_->ads_) {
        if (ad.kind != Kind::Banner && ad.presenting) return id;
    }
    return 0;
}

// An interstitial opens up by the clock, the rewarded kinds only once the reward is earned. The
// 1e-9 absorbs rounding: presented at 10.0 with a delay of 5, it can be closed at 15.0 even if the
// sum lands a hair above.
bool AdSystem::Closable(const MainAd& ad) const {
    if (!ad.presenting) return false;
    if (ad.kind == Kind::Interstitial) {
        return rt_.RealTime() >=
               ad.presentedAt + core_->GetSettings().interstitialCloseDelay - 1e-9;
    }
    return ad.rewardEarned;
}

std::vector<VisibleAd> AdSystem::Visible() const {
    std::vector<std::pair<std::uint64_t, VisibleAd>> list;
    for (const auto& [id, ad] : core_->ads_) {
        if (!IsVisible(ad)) continue;
        // Adding 2^62 sorts full-screen ads after all banners, as they are drawn on top. A banner
        // with visibleSince 7 gets key 7, an interstitial with 3 gets 2^62 + 3, so the banner
        // comes first.
        const std::uint64_t order = (ad.kind == Kind::Banner ? 0 : (1ull << 62)) + ad.visibleSince;
        list.push_back({order, VisibleAd{detail::FormatOf(ad.kind), id, ad.position, ad.card.title,
                                         ad.card.link, Closable(ad)}});
    }
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<VisibleAd> out;
    for (auto& [order, v] : list) out.push_back(std::move(v));
    return out;
}

// Returns the living root, or builds a new one if there is none or the old one is about to be
// destroyed.
engine::SceneObject& AdSystem::Root() {
    if (engine::SceneObject* r = root_.Get(); r != nullptr && !r->DestroyPending()) return *r;
    engine::SceneObject& r = rt_.CreateObject(kOverlayName);
    r.DontDestroyOnLoad();
    r.AddComponent<AdClicks>().core = core_;
    // Must be set before FullScreenObject runs below, because that calls Root again and would
    // otherwise build roots without end.
    root_ = &r;
    // These pointed at children of the former root; clearing them makes the banner objects be
    // built afresh under the new one.
    for (auto& b : banners_) b = nullptr;
    fullScreen_ = nullptr;
    // Made with the root, so that whoever looks for its close control finds it at once.
    FullScreenObject();
    return r;
}

engine::SceneObject& AdSystem::BannerObject(AdPosition position) {
    // The enum's value serves as index into banners_ and as the argument ClickBanner compares
    // with, so the enumerators must stay within the seven places.
    const int index = static_cast<int>(position);
    if (engine::SceneObject* o = banners_[index].Get()) return *o;
    engine::SceneObject& root = Root();
    engine::SceneObject& o =
        rt_.CreateObject(std::string(PositionName(position)) + "Banner", &root);
    o.AddComponent<AdView>();
    auto& button = o.AddComponent<engine::Button>();
    button.onClick.Add(engine::Listener<>::WithArgument(root.GetComponent<AdClicks>(),
                                                        &AdClicks::ClickBanner, index));
    // A player moving through a menu with keys never lands on an ad; the pointer still can.
    engine::FocusRole::Skip(button);
    // Stays inactive until UpdateOverlay has filled in a card and a rect, so an empty banner is
    // never shown.
    o.SetActive(false);
    banners_[index] = &o;
    // A full-screen ad is drawn over the banners and takes the pointer before them.
    if (engine::SceneObject* full = fullScreen_.Get()) full->SetAsLastSibling();
    return o;
}

// Builds the full-screen ad's parts once and hides them. UpdateOverlay finds them by the names
// Backdrop, Action and Close, so a rename has to be made in both places.
engine::SceneObject& AdSystem::FullScreenObject() {
    if (engine::SceneObject* o = fullScreen_.Get()) return *o;
    engine::SceneObject& root = Root();
    // A root made just now made its full-screen object with it.
    if (engine::SceneObject* o = fullScreen_.Get()) return *o;
    AdClicks* clicks = root.GetComponent<AdClicks>();
    engine::SceneObject& o = rt_.CreateObject("FullScreen", &root);
    // A panel on a root-level object covers the window, and so takes every click below it.
    o.AddComponent<engine::PanelGroup>();
    // Made first, so that the action and close controls, being later siblings, lie above it and
    // get their presses before it does.
    engine::SceneObject& backdrop = rt_.CreateObject("Backdrop", &o);
    auto& view = backdrop.AddComponent<AdView>();
    view.fullScreen = true;
    view.rect = {{0.5f, 0.5f}, {0, 0}, {kCoverAll, kCoverAll}};
    // The backdrop's button takes every press the action and the close control do not: it
    // covers the window as the picture does, so nothing under the ad is reached.
    auto& backdropButton = backdrop.AddComponent<engine::Button>();
    backdropButton.rect = view.rect;
    backdropButton.onClick.Add(engine::Listener<>(clicks, &AdClicks::ClickBackdrop));
    engine::FocusRole::Skip(backdropButton);
    engine::SceneObject& action = rt_.CreateObject("Action", &o);
    auto& actionButton = action.AddComponent<engine::Button>();
    actionButton.rect = {{0.5f, 0.5f}, {0, -120}, {320, 64}};
    actionButton.onClick.Add(engine::Listener<>(clicks, &AdClicks::ClickAction));
    engine::FocusRole::Skip(actionButton);
    engine::SceneObject& close = rt_.CreateObject("Close", &o);
    auto& closeButton = close.AddComponent<engine::Button>();
    // Centre anchor, offset, then size: the control spans 290 to 410 across and 191 to 239 up from
    // the middle of the screen.
    closeButton.rect = {{0.5f, 0.5f}, {350, 215}, {120, 48}};
    closeButton.label = "Close";
    closeButton.onClick.Add(engine::Listener<>(clicks, &AdClicks::ClickClose));
    // Once it shows, the keys and the pad close the ad.
    engine::FocusRole::Main(closeButton).back = true;
    o.SetActive(false);
    fullScreen_ = &o;
    return o;
}

// Copies an ad's card to its banner object and works out its place. A 320 by 50 banner at
// BottomRight has anchor {1, 0} and offset {-168, 33}: half its size plus the margin of 8, inwards
// from each edge. Anchors of 0.5 need no offset.
void AdSystem::Fill(engine::SceneObject& object, std::uint64_t id, const MainAd& ad) {
    auto* view = object.GetComponent<AdView>();
    view->format = detail::FormatOf(ad.kind);
    view->card = ad.card;
    view->adId = id;
    engine::Vec2 size{static_cast<float>(ad.size.width), static_cast<float>(ad.size.height)};
    if (ad.size.fullWidth) size.x = kCoverAll;
    const engine::Vec2 anchor = AnchorOf(ad.position);
    // Controls are centred on their anchor point; pull each one inside the screen's edge.
    engine::Vec2 offset{0, 0};
    if (!ad.size.fullWidth) {
        if (anchor.x == 0.0f) offset.x = size.x * 0.5f + kMargin;
        if (anchor.x == 1.0f) offset.x = -size.x * 0.5f - kMargin;
    }
    if (anchor.y == 0.0f) offset.y = size.y * 0.5f + (ad.size.fullWidth ? 0.0f : kMargin);
    if (anchor.y == 1.0f) offset.y = -size.y * 0.5f;
    view->rect = {anchor, offset, size};
    if (auto* button = object.GetComponent<engine::Button>()) {
        // The button takes the picture's rect, so the area that can be pressed is the area that is
        // seen.
        button->rect = view->rect;
        button->label = ad.card.callToAction;
    }
}

// Puts the overlay back on top as soon as it is called, without waiting for the next
// UpdateOverlay.
void AdSystem::SceneLoaded() {
    if (engine::SceneObject* r = root_.Get()) {
        if (rt_.Roots().back() != r) r->SetAsLastSibling();
    }
}

void AdSystem::UpdateOverlay() {
    // A scene that loads adds its roots after the overlay; the overlay stays on top.
    if (engine::SceneObject* r = root_.Get()) {
        if (rt_.Roots().back() != r) r->SetAsLastSibling();
    }
    // This block runs whether or not anything is dirty, because the close control and the
    // countdown depend on the clock.
    const std::uint64_t full = FullScreenAd();
    if (full != 0) {
        MainAd* ad = core_->Find(full);
        engine::SceneObject& o = FullScreenObject();
        if (engine::SceneObject* close = o.FindChild("Close")) {
            const bool closable = Closable(*ad);
            if (close->ActiveSelf() != closable) close->SetActive(closable);
        }
        // The countdown of a rewarded ad, rewritten once a second.
        int seconds = -1;
        if (ad->kind != Kind::Interstitial && !ad->rewardEarned) {
            const double left =
                ad->presentedAt + core_->GetSettings().rewardCountdown - rt_.RealTime();
            seconds = std::max(1, static_cast<int>(std::ceil(left)));
        }
        // Compared first, so the text is rebuilt only when the number changes.
        if (seconds != badgeSeconds_) {
            badgeSeconds_ = seconds;
            if (auto* backdrop = o.FindChild("Backdrop")) {
                auto* view = backdrop->GetComponent<AdView>();
                if (ad->kind == Kind::Interstitial) {
                    view->badge.clear();
                } else if (ad->rewardEarned) {
                    view->badge = "Reward earned";
                } else {
                    view->badge = "Reward in " + std::to_string(seconds) + " s";
                }
            }
        }
    }
    // From here on the work is done only after a change: an edit to an ad's entry reaches the
    // screen only if dirty_ is set as well.
    if (!core_->dirty_) return;
    core_->dirty_ = false;

    // Two lists take turns: one holds what the previous pass showed, the other is refilled now.
    // Setting count to 0 rather than clearing the lines keeps their strings' memory for reuse.
    const ShownList& last = shown_[shownNow_];
    ShownList& shown = shown_[shownNow_ ^ 1];
    shown.count = 0;
    bool bannerAt[7] = {};
    for (auto& [id, ad] : core_->ads_) {
        const bool visible = IsVisible(ad);
        if (!visible) {
            // An ad that comes back later gets a new number and so sorts after those that stayed
            // visible.
            ad.visibleSince = 0;
            continue;
        }
        if (ad.visibleSince == 0) ad.visibleSince = core_->visibleOrder_++;
        ShownLine& line = Add(shown);
        line.id = id;
        line.fullScreen = ad.kind != Kind::Banner;
        line.text.assign(FormatLabel(ad)).append(" \"").append(ad.card.title).append("\"");
        if (ad.kind == Kind::Banner) {
            const int index = static_cast<int>(ad.position);
            // The map is walked in id order, so the lowest id holds the place.
            if (bannerAt[index]) continue;  // one banner per place; the first keeps it
            bannerAt[index] = true;
            engine::SceneObject& o = BannerObject(ad.position);
            Fill(o, id, ad);
            if (!o.ActiveSelf()) o.SetActive(true);
        } else {
            engine::SceneObject& o = FullScreenObject();
            auto* view = o.FindChild("Backdrop")->GetComponent<AdView>();
            view->format = detail::FormatOf(ad.kind);
            view->card = ad.card;
            view->adId = id;
            auto* action = o.FindChild("Action")->GetComponent<engine::Button>();
            action->label = ad.card.callToAction;
            action->color = ad.card.accent;
            // The seconds worked out above are -1 or at least 1, so -2 never matches and forces
            // the rewrite.
            badgeSeconds_ = -2;  // rewrite the badge next frame
            if (!o.ActiveSelf()) o.SetActive(true);
        }
    }
    // Places no visible banner claimed are hidden, and their objects kept for the next one.
    for (int i = 0; i < 7; ++i) {
        engine::SceneObject* o = banners_[i].Get();
        if (o != nullptr && !bannerAt[i] && o->ActiveSelf()) o->SetActive(false);
    }
    if (engine::SceneObject* o = fullScreen_.Get(); o != nullptr && full == 0 && o->ActiveSelf()) {
        o->SetActive(false);
    }

    // Ads are matched by id, so one that stays up is not logged again even if its card has
    // changed.
    for (std::size_t i = 0; i < shown.count; ++i) {
        const ShownLine& line = shown.lines[i];
        if (last.Has(line.id)) continue;
        logLine_.assign("Ad shown: ").append(line.text);
        engine::Log::Info(logLine_);
    }
    // The text comes from the previous list, since the ad's own entry may be gone by now.
    for (std::size_t i = 0; i < last.count; ++i) {
        const ShownLine& line = last.lines[i];
        if (shown.Has(line.id)) continue;
        // Banners are hidden; full-screen ads are closed.
        logLine_.assign(line.fullScreen ? "Ad closed: " : "Ad hidden: ").append(line.text);
        engine::Log::Info(logLine_);
    }
    // Flipped only after both comparisons, making this pass's list the previous one next time.
    shownNow_ ^= 1;
}

AdSystem::AdSystem(engine::Runtime& rt, Settings settings)
    : rt_(rt), core_(std::make_shared<detail::Core>(rt, std::move(settings))) {
    // Room for more ads than the overlay ever shows at once, with long titles.
    for (ShownList& list : shown_) {
        list.lines.resize(8);
        for (ShownLine& line : list.lines) line.text.reserve(160);
    }
    // Fits the longest prefix, 11 characters, plus a line of 160.
    logLine_.reserve(192);
}

// Looks only at the first count lines; those beyond it are leftovers from earlier passes.
bool AdSystem::ShownList::Has(std::uint64_t id) const {
    for (std::size_t i = 0; i < count; ++i) {
        if (lines[i].id == id) return true;
    }
    return false;
}

// Hands out a recycled line, so the caller must overwrite all its fields. The reference may dangle
// after the next Add, which can grow the vector.
AdSystem::ShownLine& AdSystem::Add(ShownList& list) {
    if (list.count == list.lines.size()) list.lines.emplace_back();
    return list.lines[list.count++];
}

const char* ToString(AdPosition position) {
    return PositionName(position);
}

const char* ToString(AdFormat format) {
    switch (format) {
        case AdFormat::Banner:
            return "banner";
        case AdFormat::Interstitial:
            return "interstitial";
        case AdFormat::Rewarded:
            return "rewarded";
        case AdFormat::RewardedInterstitial:
            return "rewarded interstitial";
    }
    return "banner";
}

// The first system wins: a second call, or one made after SystemOf has created the default,
// changes nothing and drops its settings.
void Install(engine::Runtime& rt, Settings settings) {
    if (rt.GetSystem<AdSystem>() != nullptr) return;
    rt.AddSystem(std::make_unique<AdSystem>(rt, std::move(settings)));
}

// Unlike SystemOf, asking here doesn't create a system; without one the list is empty.
std::vector<VisibleAd> VisibleAds(engine::Runtime& rt) {
    if (auto* s = rt.GetSystem<AdSystem>()) return s->Visible();
    return {};
}

}  // namespace adsdk
