#pragma once

namespace engine {
class Runtime;
}

namespace bot {

class Hands;

/// How one area of the game (a station, a dialog, a menu) is played by the bot. The dispatcher
/// in Autoplay owns one of each kind; it binds them when a scene is loaded or changes, and
/// lets every bound one play each frame. A player reads the scene to decide, and acts only
/// through the bot's hands (on-screen sticks, buttons, sliders, pickers), as a person would:
/// it never writes the virtual input, presses by object path or calls game operations itself.
class AreaPlayer {
public:
    virtual ~AreaPlayer() = default;

    /// Looks up and caches (as weak references) what this player works in the scene now
    /// loaded, and says whether there is anything for it here. Runs when a scene is loaded or
    /// changes, and again after Play reported its lookups stale; it may scan and allocate.
    virtual bool Bind(engine::Runtime& rt) = 0;

    /// Decides this frame's acts for the area and makes them with `hands`; runs before each
    /// frame, after any input script, on every player whose Bind said yes, in the order they
    /// were added. Returns false when the cached lookups no longer describe the scene, so that
    /// the dispatcher binds it again before the next frame. Must not scan the hierarchy nor
    /// allocate once it is bound.
    virtual bool Play(engine::Runtime& rt, Hands& hands) = 0;

    /// Lets go of whatever this player holds (buttons, sticks); runs before each new Bind, so
    /// that nothing stays pressed across a scene change.
    virtual void Release(engine::Runtime& rt, Hands& hands) {}
};

}  // namespace bot
