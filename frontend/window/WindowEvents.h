#pragma once

#include <cstdint>

#include "engine/math/Math.h"

union SDL_Event;

namespace frontend {

class Window;

// Input events as the system hands them to `window`, made from a point in drawing pixels
// (origin bottom-left, y up, the space of the pointer and the cameras). Put on the event queue,
// they go through the window's event loop as a player's would: the touch bot's fingers do, and
// the window tests' mouse, keys and fingers.

/// The mouse moved to `at` (SDL_MOUSEMOTION), or its left button went down or up there
/// (SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP), in the window's own units.
SDL_Event MouseEvent(const Window& window, std::uint32_t type, engine::Vec2 at);

/// A finger of touch device `touch` went down at `at`, moved there from `from`, or went up
/// there (SDL_FINGERDOWN, SDL_FINGERMOTION, SDL_FINGERUP), as fractions of the window, y down.
SDL_Event FingerEvent(const Window& window, std::uint32_t type, std::int64_t touch,
                      std::int64_t finger, engine::Vec2 at, engine::Vec2 from);

/// A key (an SDL scancode) went down or up.
SDL_Event KeyEvent(const Window& window, int scancode, bool down);

}  // namespace frontend
