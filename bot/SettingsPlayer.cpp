/*
 * Waits until a settings screen has been open for 20 frames, then clicks its back button. Bind has
 * to run first, as Play remembers the open screen by a pointer into the list Bind fills.
 */
#include "bot/SettingsPlayer.h"

#include "engine/scene/Runtime.h"

namespace bot {
namespace {

// A player glances at the settings before going back.
constexpr std::uint64_t kLookFrames = 20;

}  // namespace

bool SettingsPlayer::Bind(engine::Runtime& rt) {
    screens_.clear();
    seen_ = nullptr;
    for (game::SettingsScreen* s : rt.FindComponents<game::SettingsScreen>(true)) {
        if (engine::Button* back = s->backButton.Get()) screens_.push_back({s, ControlRef(back)});
    }
    return !screens_.empty();
}

bool SettingsPlayer::Play(engine::Runtime& rt, Hands& hands) {
    const Screen* open = nullptr;
    for (const Screen& s : screens_) {
        const game::SettingsScreen* screen = s.screen.Get();
        if (screen == nullptr) return false;  // gone with its scene
        if (screen->Owner().ActiveInHierarchy()) open = &s;
    }
    // Opening, switching or closing a screen restarts the count.
    if (open != seen_) {
        seen_ = open;
        seenSince_ = rt.FrameCount();
        return true;
    }
    if (open == nullptr || rt.FrameCount() - seenSince_ < kLookFrames) return true;
    // If the click fails, the screen counts as new and gets another full look.
    seen_ = nullptr;
    hands.Click(rt, open->back);
    return true;
}

}  // namespace bot
