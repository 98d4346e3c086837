/*
 * Works through the consent and menu screens one click at a time, deciding afresh from what is
 * visible rather than following a script of steps. Bind caches weak references and button paths;
 * Play then tests the panels in order of precedence, so whatever blocks the menu is dealt with
 * before a level is chosen. Its clicks go through Click, which moves nextActFrame_ ahead, and Play
 * does nothing until that frame. The played bits and mission count survive a rebind, so the choice
 * moves on from one menu visit to the next.
 */
#include "bot/FrontEndPlayer.h"

#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"
#include "game/flow/MainMenu.h"
#include "game/flow/UserConsentManager.h"

namespace bot {
namespace {

namespace fe = content::frontend_paths;

// Frames between two clicks: long enough for each screen to be seen in a window.
constexpr std::uint64_t kReadingFrames = 20;

bool Shown(const engine::Ref<engine::SceneObject>& o) {
    const engine::SceneObject* p = o.Get();
    return p != nullptr && p->ActiveInHierarchy();
}

}  // namespace

bool FrontEndPlayer::Bind(engine::Runtime& rt) {
    terms_ = nullptr;
    menu_ = nullptr;
    nextActFrame_ = rt.FrameCount() + kReadingFrames;
    // A level reached without the menu (the level dialogs' next) counts as played too.
    const int level = game::MainMenu::selectedLevelIndex;
    if (rt.ActiveSceneName() == "GamePlay" && level >= 0 && level < kLevels) played_ |= 1u << level;
    bool any = false;
    if (auto* consent = rt.FindComponent<game::UserConsentManager>(true)) {
        terms_ = consent->TermsPanel.Get();
        yes_ = ControlRef::At<engine::Button>(rt, fe::kYesButton);
        any = true;
    }
    if (auto* menu = rt.FindComponent<game::MainMenu>(true)) {
        menu_ = menu;
        levelPanel_ = menu->levelSlectionPanel.Get();
        exitDialog_ = menu->exitDialog.Get();
        loading_ = menu->loading.Get();
        for (int n = 0; n < kLevels; ++n) {
            const auto i = static_cast<std::size_t>(n);
            // Cleared first, so a menu with fewer buttons keeps none from an earlier bind.
            buttons_[i] = nullptr;
            buttonControls_[i] = ControlRef();
            if (i < menu->levelButton.size()) {
                if (engine::Button* b = menu->levelButton[i].Get()) {
                    buttons_[i] = b;
                    buttonControls_[i] = ControlRef(b);
                }
            }
        }
        play_ = ControlRef::At<engine::Button>(rt, fe::kPlayButton);
        mission_ = ControlRef::At<engine::Button>(rt, fe::kMissionButton);
        select_ = ControlRef::At<engine::Button>(rt, fe::kSelectButton);
        exitNo_ = ControlRef::At<engine::Button>(rt, fe::kExitNo);
        any = true;
    }
    return any;
}

bool FrontEndPlayer::Click(engine::Runtime& rt, Hands& hands, const ControlRef& button) {
    // The wait starts whether or not the click lands, so a miss is retried after 20 frames.
    nextActFrame_ = rt.FrameCount() + kReadingFrames;
    return hands.Click(rt, button);
}

bool FrontEndPlayer::Play(engine::Runtime& rt, Hands& hands) {
    if (rt.FrameCount() < nextActFrame_) return true;
    if (Shown(terms_)) {
        Click(rt, hands, yes_);
        return true;
    }
    if (!menu_) return true;
    if (Shown(loading_)) return true;
    if (Shown(exitDialog_)) {
        Click(rt, hands, exitNo_);
        return true;
    }
    if (!Shown(levelPanel_)) {
        Click(rt, hands, play_);
        return true;
    }
    // The highest level the menu lets us play that this run has not played yet; else the
    // mission.
    int wanted = -1;
    // The search ends at the highest interactable level, played or not: with levels 0 and 1
    // interactable and bit 1 set, wanted stays -1.
    for (int n = kLevels - 1; n >= 0; --n) {
        const engine::Button* b = buttons_[static_cast<std::size_t>(n)].Get();
        if (b == nullptr || !b->interactable) continue;
        if ((played_ & (1u << n)) == 0) wanted = n;
        break;
    }
    // Choosing and confirming take separate turns; an index of -1 counts as the mission being
    // chosen.
    if (game::MainMenu::selectedLevelIndex != wanted) {
        Click(rt, hands,
              wanted >= 0 ? buttonControls_[static_cast<std::size_t>(wanted)] : mission_);
        return true;
    }
    // Recorded only when the click lands; otherwise the same choice is tried again.
    if (Click(rt, hands, select_)) {
        if (wanted >= 0) {
            played_ |= 1u << wanted;
        } else {
            ++missions_;
        }
    }
    return true;
}

}  // namespace bot
