#pragma once

#include "engine/ui/ScreenLayout.h"

namespace frontend {

// The layout lives with the UI controls, so that clicks by object path (input scripts, the
// bot) reach a control by the same rule as the pointer in the window.
using engine::PixelRect;
using engine::UiLayout;

}  // namespace frontend
