#include "engine/ui/ScreenFocus.h"

#include <algorithm>
#include <cmath>
#include <numeric>

#include "engine/scene/Runtime.h"

namespace engine {
namespace {

// Reading order: rows from the top of the screen down, each row from left to right. Buttons
// whose centres lie within half a button's height of each other share a row.
bool ReadsBefore(const PixelRect& a, const PixelRect& b) {
    const float row = 0.5f * std::min(a.Size().y, b.Size().y);
    const Vec2 ca = a.Center();
    const Vec2 cb = b.Center();
    if (std::abs(ca.y - cb.y) > row) return ca.y > cb.y;
    return ca.x < cb.x;
}

Vec2 DirectionOf(FocusStep step) {
    switch (step) {
        case FocusStep::Left:
            return {-1, 0};
        case FocusStep::Right:
            return {1, 0};
        case FocusStep::Up:
            return {0, 1};
        case FocusStep::Down:
            return {0, -1};
        default:
            return {0, 0};
    }
}

}  // namespace

FocusRole& FocusRole::Of(Component& button) {
    if (FocusRole* r = button.Owner().GetComponent<FocusRole>()) return *r;
    return button.Owner().AddComponent<FocusRole>();
}

void ScreenFocus::Visit(const SceneObject& object, const Runtime& rt, const UiLayout& layout,
                        bool plays) {
    if (object.DestroyPending() || !object.ActiveInHierarchy()) return;
    object.ForEachComponent<PlayScreen>([&plays](const PlayScreen& p) {
        if (p.Enabled()) plays = true;
    });
    object.ForEachComponent<Button>([&](Button& b) {
        if (!b.IsActiveAndEnabled() || !b.Shown() || !b.interactable) return;
        bool main = false;
        bool back = false;
        bool skip = false;
        object.ForEachComponent<FocusRole>([&](const FocusRole& r) {
            main = main || r.main;
            back = back || r.back;
            skip = skip || r.skip;
        });
        if (skip || UiEvents::Reachable(object) != UiResult::Done) return;
        // Pressable exactly when a press at its centre would reach it.
        const PixelRect rect = layout.RectOf(b);
        if (ControlAt(rt, layout, rect.Center()) != &b) return;
        if (plays) {
            // A play screen's buttons take no focus: they only say that play goes on.
            if (!playing_) {
                playing_ = true;
                back_ = nullptr;
            }
            if (back) back_ = &b;
            return;
        }
        if (playing_) return;
        items_.push_back(Item{&b, rect, main});
        if (back) back_ = &b;
    });
    for (const SceneObject* child : object.Children()) Visit(*child, rt, layout, plays);
}

void ScreenFocus::Update(const Runtime& rt, const UiLayout& layout) {
    if (watcher_ != nullptr) watcher_->FocusUpdated();
    items_.clear();
    back_ = nullptr;
    playing_ = false;
    for (const SceneObject* root : rt.Roots()) Visit(*root, rt, layout, false);
    // A screen with nothing to press (a loading screen, a scene of sticks alone) leaves the
    // keys to the game too.
    if (items_.empty()) playing_ = true;
    if (playing_) {
        // Buttons met before the play screen's were gathered before it was known.
        items_.clear();
        focused_ = nullptr;
        return;
    }
    Button* now = focused_.Get();
    const Item* keep = nullptr;
    const Item* main = nullptr;
    const Item* first = nullptr;
    for (const Item& item : items_) {
        if (item.button.Get() == now) keep = &item;
        if (item.main) main = &item;  // the topmost one
        if (first == nullptr || ReadsBefore(item.rect, first->rect)) first = &item;
    }
    const Item* pick = keep != nullptr ? keep : (main != nullptr ? main : first);
    focused_ = pick != nullptr ? pick->button.Get() : nullptr;
}

bool ScreenFocus::Step(const UiLayout&, FocusStep step) {
    if (watcher_ != nullptr) watcher_->FocusStepped(step);
    Button* now = focused_.Get();
    if (now == nullptr) return false;
    std::size_t at = items_.size();
    for (std::size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].button.Get() == now) at = i;
    }
    if (at == items_.size()) return false;

    if (step == FocusStep::Next || step == FocusStep::Previous) {
        std::vector<std::size_t> order(items_.size());
        std::iota(order.begin(), order.end(), std::size_t{0});
        std::stable_sort(order.begin(), order.end(), [this](std::size_t a, std::size_t b) {
            return ReadsBefore(items_[a].rect, items_[b].rect);
        });
        const auto pos =
            static_cast<std::size_t>(std::find(order.begin(), order.end(), at) - order.begin());
        const std::size_t n = order.size();
        const std::size_t next = step == FocusStep::Next ? (pos + 1) % n : (pos + n - 1) % n;
        focused_ = items_[order[next]].button.Get();
        return true;
    }

    // The nearest button that way among those in line with this one (their extents across
    // the step overlap), the nearer to the line first; with none in line, the nearest,
    // favouring those ahead over those off to the side.
    const Vec2 dir = DirectionOf(step);
    const PixelRect& from = items_[at].rect;
    const int across = dir.x != 0.0f ? 1 : 0;  // the coordinate across the step
    const Item* best = nullptr;
    bool bestInLine = false;
    float bestAlong = 0.0f;
    float bestAside = 0.0f;
    for (const Item& item : items_) {
        if (&item == &items_[at]) continue;
        const Vec2 d = item.rect.Center() - from.Center();
        const float along = glm::dot(d, dir);
        if (along < 1.0f) continue;
        const float aside = std::abs(d[across]);
        const bool inLine =
            item.rect.min[across] < from.max[across] && item.rect.max[across] > from.min[across];
        bool better = best == nullptr || (inLine && !bestInLine);
        if (best != nullptr && inLine == bestInLine) {
            better = inLine ? (along < bestAlong || (along == bestAlong && aside < bestAside))
                            : along + 2.0f * aside < bestAlong + 2.0f * bestAside;
        }
        if (better) {
            best = &item;
            bestInLine = inLine;
            bestAlong = along;
            bestAside = aside;
        }
    }
    if (best != nullptr) focused_ = best->button.Get();
    return true;
}

bool ScreenFocus::Press(Runtime& rt) {
    if (watcher_ != nullptr) watcher_->FocusPressed();
    Button* b = focused_.Get();
    if (b == nullptr) return false;
    return UiEvents::Click(rt, b->Owner().Path()) == UiResult::Done;
}

bool ScreenFocus::Back(Runtime& rt) {
    if (watcher_ != nullptr) watcher_->FocusBack();
    Button* b = back_.Get();
    if (b == nullptr) return false;
    return UiEvents::Click(rt, b->Owner().Path()) == UiResult::Done;
}

}  // namespace engine
