/*
 * Runs the bot's players one frame at a time. A changed scene stamp binds every player anew,
 * otherwise just the stale ones, and then the bound ones play in slot order between the hands'
 * BeginFrame and EndFrame. A Play that returns false only marks its slot, so the release and new
 * bind wait for the next call.
 */
#include "bot/Autoplay.h"

#include "bot/AdsPlayer.h"
#include "bot/ArmControlsPlayer.h"
#include "bot/BenchPlayer.h"
#include "bot/DialogsPlayer.h"
#include "bot/DrivePlayer.h"
#include "bot/FittingPlayer.h"
#include "bot/FrontEndPlayer.h"
#include "bot/LifterPlayer.h"
#include "bot/MissionPlayer.h"
#include "bot/PaintPlayer.h"
#include "bot/SettingsPlayer.h"
#include "bot/TouchHands.h"
#include "bot/WeldingPlayer.h"

namespace bot {

Autoplay::Autoplay() : hands_(std::make_unique<DirectHands>()) {
    AddPlayers();
}

Autoplay::Autoplay(TouchScreen& screen) : hands_(std::make_unique<TouchHands>(screen)) {
    AddPlayers();
}

Autoplay::Autoplay(std::unique_ptr<Hands> hands) : hands_(std::move(hands)) {
    AddPlayers();
}

// welding_ and dialogs_ stay valid as slots_ grows, because each slot owns its player through a
// pointer and only that pointer moves.
void Autoplay::AddPlayers() {
    // One line per area, in the order they play each frame.
    Add<AdsPlayer>();  // a full-screen ad covers everything: it goes first
    Add<SettingsPlayer>();  // so does the settings screen, over the screen that opened it
    Add<ArmControlsPlayer>();  // the arm's sticks back on screen before anyone steers
    welding_ = &Add<WeldingPlayer>();
    Add<FittingPlayer>();
    Add<LifterPlayer>();
    Add<PaintPlayer>();
    Add<BenchPlayer>();
    Add<DrivePlayer>();
    dialogs_ = &Add<DialogsPlayer>();
    Add<MissionPlayer>();
    Add<FrontEndPlayer>();
}

Autoplay::~Autoplay() = default;

// The last root's handle tells a reload of the same scene apart, where build index and root count
// come out equal.
Autoplay::SceneStamp Autoplay::StampOf(const engine::Runtime& rt) {
    const auto& roots = rt.Roots();
    return {&rt, rt.ActiveSceneBuildIndex(), roots.size(),
            roots.empty() ? engine::Handle{} : roots.back()->GetHandle()};
}

void Autoplay::BindAll(engine::Runtime& rt) {
    for (Slot& s : slots_) {
        // Release comes first because Bind overwrites the references and held state it works from;
        // it also reaches players that never bound, so it must cope with that.
        s.player->Release(rt, *hands_);
        s.bound = s.player->Bind(rt);
        s.stale = false;
    }
    ++binds_;
}

void Autoplay::BeforeFrame(engine::Runtime& rt) {
    if (Failed()) return;
    Hands& hands = *hands_;
    hands.BeginFrame(rt);
    const SceneStamp stamp = StampOf(rt);
    if (!(stamp == stamp_)) {
        stamp_ = stamp;
        BindAll(rt);
    } else {
        for (Slot& s : slots_) {
            if (!s.stale) continue;
            s.player->Release(rt, hands);
            // If this Bind fails, the slot is neither bound nor stale, and the player sits out
            // until the stamp changes.
            s.bound = s.player->Bind(rt);
            s.stale = false;
            ++binds_;
        }
    }
    for (Slot& s : slots_) {
        if (s.bound) s.stale = !s.player->Play(rt, hands);
    }
    hands.EndFrame(rt);
}

void Autoplay::LetGo(engine::Runtime& rt) {
    for (Slot& s : slots_) {
        if (s.bound) s.player->Release(rt, *hands_);
    }
    hands_->LetGo(rt);
}

const DialogsPlayer& Autoplay::Dialogs() const {
    return *dialogs_;
}

int Autoplay::WeldsSeen() const {
    return welding_->WeldsSeen();
}

}  // namespace bot
