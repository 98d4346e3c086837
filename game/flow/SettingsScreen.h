#pragma once

#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "engine/ui/Controls.h"

namespace game {

/// One key binding the settings screen offers: the stored setting it lives under ("KeyWeld"),
/// what it does as the screen names it, its key until the player picks another, and the button
/// that shows it and takes a new one.
struct KeyBindingSetting {
    std::string setting;
    std::string label;
    int defaultKey = 0;
    engine::Ref<engine::Button> button;
};

/// The settings screen, on its own panel: music and effects (the save file's flags, which the
/// sound follows at once), the volume, the quality of the 3D view, full screen and the key
/// bindings (the stored settings, which the window follows at once). Every change is written
/// as it is made. Its buttons and slider call the operations below.
class SettingsScreen : public engine::Component {
public:
    /// The two pages and the tabs that show them.
    engine::Ref<engine::SceneObject> generalPage;
    engine::Ref<engine::SceneObject> keysPage;
    engine::Ref<engine::Button> generalTab;
    engine::Ref<engine::Button> keysTab;
    /// On/off buttons; their labels say which.
    engine::Ref<engine::Button> musicButton;
    engine::Ref<engine::Button> effectsButton;
    engine::Ref<engine::Button> fullScreenButton;
    /// The volume in percent (0 to 100) and its readout.
    engine::Ref<engine::Slider> volumeSlider;
    engine::Ref<engine::TextLabel> volumeText;
    /// One button per quality, by PlayerSettings::Quality; the chosen one is outlined.
    std::vector<engine::Ref<engine::Button>> qualityButtons;
    std::vector<KeyBindingSetting> keyBindings;
    /// The way back to the screen that opened it (Close).
    engine::Ref<engine::Button> backButton;
    /// What the screen hides while it shows, when it stands beside the card rather than under
    /// it (the menu's own panel); none by default.
    engine::Ref<engine::SceneObject> hides;

    /// Shows the screen on its first page, as the settings stand.
    void Open();
    /// Hides the screen; a key binding waiting for its key keeps the old one.
    void Close();
    void ShowGeneral();
    void ShowKeys();
    void ToggleMusic();
    void ToggleEffects();
    /// Bound to the volume slider.
    void SetVolume(float percent);
    /// Bound to the quality buttons with their PlayerSettings::Quality value.
    void SetQuality(int quality);
    void ToggleFullScreen();
    /// Bound to binding `index`'s button: the next key pressed becomes its key (Escape, or the
    /// button again, keeps the old one). A key another binding holds is swapped with it.
    void Rebind(int index);
    /// The binding waiting for a key, or -1.
    int Rebinding() const { return rebinding_; }

    /// The text of each binding's button.
    static std::string BindingText(const std::string& label, int key);

protected:
    void OnUpdate() override;
    void OnDisable() override;

private:
    void Refresh();
    // Which binding waits for a key (-1: none); the window hands keys to it while one does.
    void Await(int index);
    void WriteSound();
    int KeyOf(const KeyBindingSetting& binding) const;

    int rebinding_ = -1;
    std::uint64_t rebindFrame_ = 0;
};

}  // namespace game
