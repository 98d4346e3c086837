#include "game/flow/StartBanners.h"

namespace game {

void ShowStartBanners() {
    // The ads manager is not in the game yet; screens call this so it is wired in one place.
}

}  // namespace game
