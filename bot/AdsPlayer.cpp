#include "bot/AdsPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "packages/adsdk/AdOverlay.h"

namespace bot {

bool AdsPlayer::Bind(engine::Runtime& rt) {
    closePath_ = std::string(adsdk::kOverlayName) + "/FullScreen/Close";
    close_ = rt.FindPath(closePath_);
    seenSince_ = 0;
    return close_.Get() != nullptr;
}

bool AdsPlayer::Play(engine::Runtime& rt, engine::VirtualInput&) {
    engine::SceneObject* close = close_.Get();
    if (close == nullptr) return false;
    if (!close->ActiveInHierarchy()) {
        seenSince_ = 0;
        return true;
    }
    if (seenSince_ == 0) seenSince_ = rt.FrameCount();
    if (rt.FrameCount() - seenSince_ < kLookFrames) return true;
    if (engine::UiEvents::PointerClick(rt, closePath_) == engine::UiResult::Done) ++closed_;
    seenSince_ = 0;
    return true;
}

}  // namespace bot
