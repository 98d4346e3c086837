#pragma once

#include "engine/scene/Runtime.h"

namespace bot {

/// Plays the game as a player would: it looks at the scene and answers through the on-screen
/// controls and the virtual input, never by calling game code. Today it can weld: it steers
/// the robot arm that has control onto the weld point that waits, and holds the weld button
/// while the button is shown. Elsewhere it leaves the controls alone.
class Autoplay {
public:
    /// Decides this frame's input; runs before each frame, after any input script.
    void BeforeFrame(engine::Runtime& rt);

    /// Weld points the bot has held the weld button on until they went away.
    int WeldsSeen() const { return weldsSeen_; }

private:
    bool welding_ = false;
    int weldsSeen_ = 0;
};

}  // namespace bot
