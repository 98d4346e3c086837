/*
 * Each reader passes GetValid a key, a default, a test for the stored int and a phrase for the
 * values it accepts.
 */
#include "game/persistence/PlayerSettings.h"

#include "engine/input/KeyCodes.h"
#include "engine/storage/StoredSettings.h"

namespace game::PlayerSettings {

int Volume(engine::StoredSettings& settings) {
    return settings.GetValid(
        kVolume, kDefaultVolume, [](int v) { return v >= 0 && v <= 100; },
        "a volume from 0 to 100");
}

Quality GetQuality(engine::StoredSettings& settings) {
    // The cast relies on the test, which admits just the values Quality declares; a new enumerator
    // needs the bound 2 and the text changed too.
    return static_cast<Quality>(settings.GetValid(
        kQuality, static_cast<int>(Quality::Auto), [](int v) { return v >= 0 && v <= 2; },
        "a quality (0 low, 1 high, 2 auto)"));
}

bool FullScreen(engine::StoredSettings& settings) {
    return settings.GetValid(
               kFullScreen, 0, [](int v) { return v == 0 || v == 1; }, "0 or 1") == 1;
}

int Key(engine::StoredSettings& settings, std::string_view setting, int defaultKey) {
    return settings.GetValid(setting, defaultKey, &engine::keys::Bindable, "a key to bind");
}

}  // namespace game::PlayerSettings
