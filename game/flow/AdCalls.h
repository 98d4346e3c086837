#pragma once

namespace game {

// What the screens ask of the ads manager, in one place. Each does nothing when the scene has
// no ads manager.

/// A screen starts: hide every banner, then show the top banner.
void ShowStartBanners();
/// A medium-rectangle panel opens: hide every banner, then show the medium rectangle.
void ShowMediumRectangle();
/// A medium-rectangle panel closes: hide every banner, then ask for the rewarded ad.
void HideBannersAndShowRewarded();

}  // namespace game
