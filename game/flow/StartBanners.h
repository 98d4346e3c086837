#pragma once

namespace game {

/// Hides every banner, then shows the top banner: what a screen asks of the ads manager when
/// it starts.
void ShowStartBanners();

}  // namespace game
