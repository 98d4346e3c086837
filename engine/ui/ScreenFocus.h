#pragma once

#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"

namespace engine {

/// What a button is on its screen to a player without a pointer. Screens with none marked
/// still get a focus: it starts on their first button in reading order, and going back does
/// what the screen does with the Escape button of the virtual input.
class FocusRole : public Component {
public:
    /// The focus starts here when its screen comes up.
    bool main = false;
    /// Going back (Escape, the pad's B) presses it; on a play screen, its pause button.
    bool back = false;
    /// Never takes the focus (an ad's card: a player moving through a menu does not land on
    /// an advertiser's link).
    bool skip = false;

    /// Adds the role to the button's object (once) and returns it.
    static FocusRole& Of(Component& button);
    /// The shortcuts content uses: `FocusRole::Main(b).back = true` for both.
    static FocusRole& Main(Component& button) {
        FocusRole& r = Of(button);
        r.main = true;
        return r;
    }
    static FocusRole& Back(Component& button) {
        FocusRole& r = Of(button);
        r.back = true;
        return r;
    }
    static FocusRole& Skip(Component& button) {
        FocusRole& r = Of(button);
        r.skip = true;
        return r;
    }
};

/// Marks the screen a station is played on (its sticks, action buttons, pause button). While
/// any button below it can be pressed (shown, interactable, uncovered), the keys and the pad
/// play the station; once a dialog or a screen covers it, they move the focus there.
class PlayScreen : public Component {};

/// A step of the focus: the arrow keys and the pad's cross, and Tab forwards and back.
enum class FocusStep { Left, Right, Up, Down, Next, Previous };

/// Told of each look, step and press of a focus while it watches (the window's session
/// recorder), before it acts: a replay does the same to a focus of its own.
class FocusWatcher {
public:
    virtual ~FocusWatcher() = default;
    virtual void FocusUpdated() = 0;
    virtual void FocusStepped(FocusStep step) = 0;
    virtual void FocusPressed() = 0;
    virtual void FocusBack() = 0;
};

/// The focus of a player without a pointer: one of the buttons of the topmost screen, those the
/// screen's hit test reaches at their centre (shown, interactable, under no dialog, ad or
/// backdrop), exactly as a click there would. Screens added later get it with no work: their
/// buttons are found as the pointer finds them. The window moves it with keys and the pad and
/// draws a ring round it; nothing in the scene changes until a button is pressed.
class ScreenFocus {
public:
    /// Looks at the screen as it is now: run after each frame, and after a press changed it.
    /// The focused button keeps the focus while it stays on screen; otherwise the focus goes to
    /// the screen's main button (the topmost one marked so, else the first in reading order).
    /// Walks the hierarchy once and hit-tests each button found.
    void Update(const Runtime& rt, const UiLayout& layout);

    /// The keys and the pad play the game rather than a menu: some button of a play screen is
    /// uncovered (a station is being played), or no button can take the focus at all. Nothing
    /// has the focus then.
    bool Playing() const { return playing_; }
    /// The focused button, or null (while playing, or on a screen with no button to press).
    Button* Focused() const { return focused_.Get(); }
    /// A button the focus can go to, where it lies on the window.
    struct Item {
        Ref<Button> button;
        PixelRect rect;
        bool main = false;
    };
    /// The buttons the focus can go to, in hierarchy order (none while playing).
    const std::vector<Item>& Items() const { return items_; }

    /// What Back presses now, or null.
    Button* BackButton() const { return back_.Get(); }

    /// Moves the focus one step: to the nearest button that way (it stays at the edge), or to
    /// the next or previous in reading order (round at the ends). False when nothing has the
    /// focus.
    bool Step(const UiLayout& layout, FocusStep step);
    /// Clicks the focused button through the UI event layer. False when nothing has the focus
    /// or the click did not reach it.
    bool Press(Runtime& rt);
    /// Presses the topmost uncovered back button (a dialog's way out; while playing, the pause
    /// button). False when the screen has none: the caller then goes back its own way.
    bool Back(Runtime& rt);

    /// Tells `watcher` of what is done to the focus from now on; null stops it.
    void Watch(FocusWatcher* watcher) { watcher_ = watcher; }

private:
    void Visit(const SceneObject& object, const Runtime& rt, const UiLayout& layout, bool plays);

    std::vector<Item> items_;  // room kept between updates
    Ref<Button> focused_;
    Ref<Button> back_;
    bool playing_ = false;
    FocusWatcher* watcher_ = nullptr;
};

}  // namespace engine
