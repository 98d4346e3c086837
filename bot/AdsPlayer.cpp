/*
 * Waits until the ad's close control has been active for kLookFrames frames, then clicks it;
 * Bind's cached references drive Play.
 */
#include "bot/AdsPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "packages/adsdk/AdOverlay.h"

namespace bot {

bool AdsPlayer::Bind(engine::Runtime& rt) {
    close_ = rt.FindPath(std::string(adsdk::kOverlayName) + "/FullScreen/Close");
    closeButton_ = ControlRef(close_ ? close_->GetComponent<engine::Button>() : nullptr);
    seenSince_ = 0;
    return close_.Get() != nullptr;
}

bool AdsPlayer::Play(engine::Runtime& rt, Hands& hands) {
    engine::SceneObject* close = close_.Get();
    if (close == nullptr) return false;
    if (!close->ActiveInHierarchy()) {
        seenSince_ = 0;
        return true;
    }
    // Zero means not seen yet: first seen at frame 100, it is clicked at frame 120.
    if (seenSince_ == 0) seenSince_ = rt.FrameCount();
    if (rt.FrameCount() - seenSince_ < kLookFrames) return true;
    if (hands.Click(rt, closeButton_)) ++closed_;
    // Restarts the wait even when the click failed.
    seenSince_ = 0;
    return true;
}

}  // namespace bot
