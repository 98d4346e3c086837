/*
 * Builds SDL events by hand from the window's current sizes, undoing the conversions that
 * WindowRunner's event loop applies when it reads them; nothing is queued here, so the caller
 * pushes the result.
 */
#include "frontend/window/WindowEvents.h"

#include <SDL.h>

#include "frontend/window/Window.h"

namespace frontend {

SDL_Event MouseEvent(const Window& window, std::uint32_t type, engine::Vec2 at) {
    // The inverse of Window::ToPixels: window units, origin top-left, y down.
    const engine::Vec2 drawable = window.DrawableSize();
    const engine::Vec2 size = window.WindowSize();
    // The cast drops fractions: with 2560 drawing pixels across a 1280-unit window, x 101 becomes
    // 50, which stands for pixel 100.
    const auto x = static_cast<Sint32>(at.x * size.x / drawable.x);
    const auto y = static_cast<Sint32>((drawable.y - at.y) * size.y / drawable.y);
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.windowID = window.Id();
        // The relative motion stays unset, since the event loop works out movement from successive
        // positions.
        e.motion.x = x;
        e.motion.y = y;
    } else {
        e.button.windowID = window.Id();
        e.button.button = SDL_BUTTON_LEFT;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = 1;
        e.button.x = x;
        e.button.y = y;
    }
    return e;
}

SDL_Event FingerEvent(const Window& window, std::uint32_t type, std::int64_t touch,
                      std::int64_t finger, engine::Vec2 at, engine::Vec2 from) {
    // The event loop turns the fractions back into drawing pixels with the window's size.
    const engine::Vec2 drawable = window.DrawableSize();
    SDL_Event e{};
    e.type = type;
    e.tfinger.timestamp = SDL_GetTicks();
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = finger;
    e.tfinger.x = at.x / drawable.x;
    e.tfinger.y = 1.0f - at.y / drawable.y;
    e.tfinger.dx = (at.x - from.x) / drawable.x;
    // Negated because y runs down here: in a 720-pixel drawable, moving up from 180 to 360 gives
    // -0.25, which the loop turns back into +180.
    e.tfinger.dy = -(at.y - from.y) / drawable.y;
    e.tfinger.pressure = type == SDL_FINGERUP ? 0.0f : 1.0f;
    e.tfinger.windowID = window.Id();
    return e;
}

SDL_Event KeyEvent(const Window& window, int scancode, bool down) {
    SDL_Event e{};
    e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    e.key.windowID = window.Id();
    e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
    // Only the scancode is filled in, not the key symbol; the event loop looks keys up by
    // scancode.
    e.key.keysym.scancode = static_cast<SDL_Scancode>(scancode);
    return e;
}

}  // namespace frontend
