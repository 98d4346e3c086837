#pragma once

// The overlay of one runtime: the system that runs the network's main-thread queue each frame
// and keeps the overlay's objects (banners, the full-screen ad with its action and close
// controls) in step with what is visible, with their layout, their clicks and the log of what
// was shown and closed. Internal to the SDK (and its tests).

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/scene/Runtime.h"
#include "packages/adsdk/AdNetwork.h"
#include "packages/adsdk/AdOverlay.h"

namespace adsdk {

/// Takes the clicks of the overlay's buttons.
class AdClicks : public engine::Component {
public:
    std::weak_ptr<detail::Core> core;
    void ClickBanner(int position);
    void ClickAction();
    void ClickClose();
    void ClickBackdrop() {}
};

/// The SDK of one runtime: its core, and the overlay objects that show what is visible.
class AdSystem : public engine::System {
public:
    AdSystem(engine::Runtime& rt, Settings settings);

    void FrameStep() override {
        core_->Drain(rt_.RealTime());
        UpdateOverlay();
    }
    /// The new scene's objects come after the overlay: it goes back on top before anything
    /// can reach them.
    void SceneLoaded() override;

    const std::shared_ptr<detail::Core>& GetCore() const { return core_; }
    // The visible full-screen ad, or 0.
    std::uint64_t FullScreenAd() const;
    bool Closable(const detail::MainAd& ad) const;
    std::vector<VisibleAd> Visible() const;

private:
    void UpdateOverlay();
    engine::SceneObject& Root();
    engine::SceneObject& BannerObject(AdPosition position);
    engine::SceneObject& FullScreenObject();
    void Fill(engine::SceneObject& object, std::uint64_t id, const detail::MainAd& ad);

    engine::Runtime& rt_;
    std::shared_ptr<detail::Core> core_;
    engine::Ref<engine::SceneObject> root_;
    engine::Ref<engine::SceneObject> banners_[7];
    engine::Ref<engine::SceneObject> fullScreen_;
    // What the overlay showed, for the log's shown, hidden and closed lines: two lists in turn
    // (this update's and the last), their lines and the log line written over in place, so
    // that a banner's refresh during play allocates nothing.
    struct ShownLine {
        std::uint64_t id = 0;
        bool fullScreen = false;
        std::string text;  // the kind and the title, as the log says them
    };
    struct ShownList {
        std::vector<ShownLine> lines;
        std::size_t count = 0;
        bool Has(std::uint64_t id) const;
    };
    ShownLine& Add(ShownList& list);
    ShownList shown_[2];
    int shownNow_ = 0;
    std::string logLine_;
    int badgeSeconds_ = -1;
};

namespace detail {

/// The SDK of the current runtime, made with default settings on first use.
AdSystem& SystemOf(engine::Runtime& rt);
std::shared_ptr<Core> CurrentCore();

}  // namespace detail
}  // namespace adsdk
