#pragma once

namespace game {

/// The main menu's class-wide selection, written when a level is chosen and read by the
/// gameplay scene.
class MainMenu {
public:
    /// The level chosen in the menu; -1 until one is chosen.
    static inline int selectedLevelIndex = -1;
    /// Declared beside the level index; nothing uses it.
    static inline int selectedCharacterIndex = 0;
};

}  // namespace game
