#include "bot/DialogsPlayer.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "engine/scene/Runtime.h"
#include "game/flow/GameManager.h"

namespace bot {
namespace {

// What a player who wants to get on with the game presses, most wanted first.
// GOT IT closes the controls overlay, which covers everything else.
constexpr std::array<std::string_view, 8> kPreference = {"GOT IT", "NEXT",   "CONTINUE", "LATER",  "REVIVE",
                                                         "RESUME", "HOME",     "RESTART"};
// A player reads a dialog before answering it.
constexpr std::uint64_t kLookFrames = 30;

}  // namespace

bool DialogsPlayer::Bind(engine::Runtime& rt) {
    choices_.clear();
    seen_ = nullptr;
    if (game::GameManager::Instance() == nullptr) return false;
    std::vector<std::pair<std::size_t, Choice>> ranked;
    for (engine::Button* b : rt.FindComponents<engine::Button>(true)) {
        const auto it = std::find(kPreference.begin(), kPreference.end(), b->label);
        if (it == kPreference.end()) continue;
        ranked.push_back({static_cast<std::size_t>(it - kPreference.begin()),
                          Choice{b, ControlRef(b), &b->label}});
    }
    std::stable_sort(ranked.begin(), ranked.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    clicked_.reserve(clicked_.size() + 64);
    for (auto& [rank, choice] : ranked) choices_.push_back(std::move(choice));
    return !choices_.empty();
}

bool DialogsPlayer::Play(engine::Runtime& rt, Hands& hands) {
    const Choice* pick = nullptr;
    for (const Choice& c : choices_) {
        const engine::Button* b = c.button.Get();
        if (b == nullptr) return false;  // the dialogs went with their scene
        if (!b->IsActiveAndEnabled() || !b->interactable) continue;
        if (engine::UiEvents::Reachable(b->Owner()) != engine::UiResult::Done) continue;
        pick = &c;
        break;
    }
    if (pick != seen_) {
        seen_ = pick;
        seenSince_ = rt.FrameCount();
        return true;
    }
    if (pick == nullptr || rt.FrameCount() - seenSince_ < kLookFrames) return true;
    const std::string* label = pick->label;
    seen_ = nullptr;
    if (hands.Click(rt, pick->control)) {
        // The click may have loaded nothing yet, but it may have closed this very dialog.
        if (clicked_.size() < clicked_.capacity()) clicked_.push_back(*label);
    }
    return true;
}

}  // namespace bot
