#pragma once

#include <string>
#include <string_view>

#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/scene/Runtime.h"
#include "engine/ui/Controls.h"

namespace bot {

/// An on-screen control a player works, looked up when the player binds: a weak reference and
/// the control's object path, made once, so that acting on it later allocates nothing.
struct ControlRef {
    engine::Ref<engine::UIControl> control;
    std::string path;

    ControlRef() = default;
    explicit ControlRef(engine::UIControl* c);

    /// The control of type T on the object at `path` (the path is kept as given, found or not).
    template <class T>
    static ControlRef At(engine::Runtime& rt, std::string_view path);

    engine::UIControl* Get() const { return control.Get(); }
    /// Whether a control was found when bound (it may have gone since).
    bool Bound() const { return !path.empty(); }
};

template <class T>
ControlRef ControlRef::At(engine::Runtime& rt, std::string_view path) {
    ControlRef found;
    engine::SceneObject* o = rt.FindPath(path);
    found.control = o != nullptr ? o->GetComponent<T>() : nullptr;
    found.path = std::string(path);
    return found;
}

/// A virtual-input axis and the on-screen joystick that serves it, looked up when a player
/// binds. `stick` is unbound when no joystick of the scene serves the axis.
struct StickAxis {
    std::string axis;
    ControlRef stick;
    /// Which of the stick's two axes it is: 0 the horizontal, 1 the vertical.
    int component = 0;

    /// Finds the joystick serving `axis` in the scene now loaded, inactive ones included (the
    /// first one in hierarchy order). Scans the hierarchy: for Bind only.
    static StickAxis Find(engine::Runtime& rt, std::string_view axis);
};

/// How the bot acts on the game once its players have decided: its hands. Players call these
/// and nothing else to act, so the same decisions can be carried out by writing the virtual
/// input and clicking by object path (DirectHands), or by pointer presses at screen positions
/// alone (TouchHands). Calls are made from AreaPlayer::Play and AreaPlayer::Release, between
/// BeginFrame and EndFrame.
class Hands {
public:
    virtual ~Hands() = default;

    /// Before the players of a frame play.
    virtual void BeginFrame(engine::Runtime& rt) {}
    /// After every player of the frame has played: what is held and pushed is carried out.
    virtual void EndFrame(engine::Runtime& rt) {}

    /// Puts an axis served by an on-screen stick at `value` (-1 to 1); it stays there until
    /// set again, as a thumb stays on a stick.
    virtual void SetAxis(engine::Runtime& rt, const StickAxis& axis, float value) = 0;
    /// Holds an on-screen input button down, or lets it go; it stays so until changed.
    virtual void Hold(engine::Runtime& rt, const ControlRef& button, bool held) = 0;
    /// Clicks a button. True when the click reached it.
    virtual bool Click(engine::Runtime& rt, const ControlRef& button) = 0;
    /// Moves a slider to `value`. True when the move reached it.
    virtual bool SetSlider(engine::Runtime& rt, const ControlRef& slider, float value) = 0;
    /// Picks `colour` on a colour picker. True when the pick reached it.
    virtual bool PickColor(engine::Runtime& rt, const ControlRef& picker,
                           const engine::Vec4& colour) = 0;

    /// Takes the hands off the controls, as a player letting go of the screen: every stick
    /// back to its centre and every held button let go, at once.
    virtual void LetGo(engine::Runtime& rt) = 0;

    /// Why the bot gave up (what it looked for and where), or empty while it plays on. Only
    /// the touch hands give up: what is not on screen they cannot use.
    virtual const std::string& Failure() const;
};

/// Today's hands of the bot: axes written into the virtual input, buttons pressed and clicked
/// by object path through engine::UiEvents. Allocates nothing.
class DirectHands : public Hands {
public:
    void SetAxis(engine::Runtime& rt, const StickAxis& axis, float value) override;
    void Hold(engine::Runtime& rt, const ControlRef& button, bool held) override;
    bool Click(engine::Runtime& rt, const ControlRef& button) override;
    bool SetSlider(engine::Runtime& rt, const ControlRef& slider, float value) override;
    bool PickColor(engine::Runtime& rt, const ControlRef& picker,
                   const engine::Vec4& colour) override;
    /// Lets every button and axis of the virtual input go (the players let go of the on-screen
    /// buttons they hold in their Release first).
    void LetGo(engine::Runtime& rt) override;
};

}  // namespace bot
