#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace game {

/// A list as the save file stores it: the items plus the length of its storage array and its
/// change counter, both kept from the file it was read from so that writing it back gives the
/// same storage array. A new list has capacity 0 and version 0.
template <class T>
struct SerializedList {
    /// The list's items, in order. An item that is none is a null entry, which the class
    /// library's lists may hold like any other item; it is kept where it stands.
    std::vector<std::optional<T>> items;
    /// Length of the storage array written to the file; the writer uses at least items.size().
    std::int32_t capacity = 0;
    /// The list's change counter ("_version"); carried, never read by the game.
    std::int32_t version = 0;

    friend bool operator==(const SerializedList&, const SerializedList&) = default;
};

/// Sound settings carried in the save file; the game neither reads nor changes them.
struct SettingScript {
    /// Music on; true in a new record.
    bool isMusicSoundOn = true;
    /// Sound effects on; true in a new record.
    bool iseffectSoundOn = true;

    friend bool operator==(const SettingScript&, const SettingScript&) = default;
};

/// One vehicle of the save file; carried, never read by the game. A name or array that is none
/// is written as null.
struct VehicleData {
    /// None in a new record; kept byte for byte (UTF-8 as the file holds it).
    std::optional<std::string> vehicleName;
    /// False in a new record.
    bool isVehiceUnlocked = false;
    /// 0 in a new record.
    std::int32_t vehiclePrice = 0;
    /// None in a new record.
    std::optional<std::vector<std::int32_t>> specsBarValue;

    friend bool operator==(const VehicleData&, const VehicleData&) = default;
};

/// The saved progress record. Each screen that loads it owns its own copy; only unlockedLevels
/// is ever changed by the game.
struct PlayerData {
    /// Carried in the file; the game neither reads nor changes it.
    SettingScript settingValues;
    /// Carried; not read.
    std::int32_t totalCoins = 0;
    /// Number of levels the main menu lets the player choose.
    std::int32_t unlockedLevels = 0;
    /// Carried; not read. Empty in a new record.
    SerializedList<VehicleData> vehicles;
    /// Carried; not read (the rate-us state lives in the stored settings).
    bool rateUs = false;

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

}  // namespace game
