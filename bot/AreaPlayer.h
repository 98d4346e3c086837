#pragma once

namespace engine {
class Runtime;
class VirtualInput;
}  // namespace engine

namespace bot {

/// How one area of the game (a station, a dialog, a menu) is played by the bot. The dispatcher
/// in Autoplay owns one of each kind; it binds them when a scene is loaded or changes, and
/// lets every bound one play each frame. A player works only through on-screen controls (by
/// object path, through engine::UiEvents) and the virtual input, as a person would: it reads
/// the scene but never calls game operations.
class AreaPlayer {
public:
    virtual ~AreaPlayer() = default;

    /// Looks up and caches (as weak references) what this player works in the scene now
    /// loaded, and says whether there is anything for it here. Runs when a scene is loaded or
    /// changes, and again after Play reported its lookups stale; it may scan and allocate.
    virtual bool Bind(engine::Runtime& rt) = 0;

    /// Decides this frame's input for the area; runs before each frame, after any input
    /// script, on every player whose Bind said yes, in the order they were added. Returns false
    /// when the cached lookups no longer describe the scene, so that the dispatcher binds it
    /// again before the next frame. Must not scan the hierarchy nor allocate once it is bound.
    virtual bool Play(engine::Runtime& rt, engine::VirtualInput& input) = 0;

    /// Lets go of whatever this player holds (buttons, sticks); runs before each new Bind, so
    /// that nothing stays pressed across a scene change.
    virtual void Release(engine::Runtime& rt) {}
};

}  // namespace bot
