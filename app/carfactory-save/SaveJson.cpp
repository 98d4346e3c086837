/*
 * Converts a player record to and from JSON, checking the incoming side in two stages.
 * ParseRecordJson turns text into a JSON tree while counting depth, elements, members and text
 * bytes, but knows nothing of field names. JsonToPlayerData then walks that tree through Members,
 * which admits only listed names and hands each value to a typed reader such as Int32 or Vehicle.
 * Those helpers carry a path string down with them, so a refusal can name the exact value.
 * PlayerDataToJson goes the other way and writes the same names the readers accept, so its output
 * can be read back.
 */
#include "app/carfactory-save/SaveJson.h"

#include <cstdint>
#include <limits>

namespace carfactory_save {

namespace {

using nlohmann::json;

// Ends each check that fails here by throwing, so callers need no return or else after it and can
// use the value as already checked.
[[noreturn]] void Refuse(const std::string& where, const std::string& problem) {
    throw JsonRecordError(where + ": " + problem);
}

// Top-level fields have an empty `where` and so get no leading dot: "" and "totalCoins" give
// "totalCoins", while "vehicles[2]" and "vehiclePrice" give "vehicles[2].vehiclePrice".
std::string Field(const std::string& where, const std::string& name) {
    return where.empty() ? name : where + "." + name;
}

bool Boolean(const json& value, const std::string& where) {
    // Tested first so that 0, 1 or "true" is refused with a path instead of raising the library's
    // own type error.
    if (!value.is_boolean()) Refuse(where, "expected true or false");
    return value.get<bool>();
}

std::int32_t Int32(const json& value, const std::string& where) {
    // The parser stores non-negative integers as unsigned 64-bit. They are compared unsigned,
    // because reading 18446744073709551615 as a signed 64-bit number would give -1 and pass the
    // range check below.
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() >
            static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) {
            Refuse(where, "expected a 32-bit integer");
        }
        return static_cast<std::int32_t>(value.get<std::uint64_t>());
    }
    // Reached by negative integers and by everything that is not an integer. A number written with
    // a fraction or exponent, such as 5.0, is a float to the parser and is refused.
    if (!value.is_number_integer()) Refuse(where, "expected a 32-bit integer");
    const std::int64_t number = value.get<std::int64_t>();
    if (number < std::numeric_limits<std::int32_t>::min() ||
        number > std::numeric_limits<std::int32_t>::max()) {
        Refuse(where, "expected a 32-bit integer");
    }
    return static_cast<std::int32_t>(number);
}

// Calls `field` for each member of `object`, refusing names not in `known`.
template <class OnField>
void Members(const json& object, const std::string& where, std::initializer_list<const char*> known,
             OnField field) {
    // The whole record has an empty path, so the message gets a readable subject instead.
    if (!object.is_object()) Refuse(where.empty() ? "the record" : where, "expected an object");
    for (const auto& [name, value] : object.items()) {
        bool isKnown = false;
        for (const char* candidate : known) isKnown = isKnown || name == candidate;
        // Refusing here lets the callbacks treat their last branch as the one remaining name in
        // `known`; a name added to that list needs its own branch in the callback too.
        if (!isKnown) Refuse(Field(where, name), "no such field");
        field(name, value);
    }
}

// Starts from a default vehicle and overwrites only the fields present, so an absent field keeps
// its default.
game::VehicleData Vehicle(const json& object, const std::string& where) {
    game::VehicleData vehicle;
    Members(object, where, {"vehicleName", "isVehiceUnlocked", "vehiclePrice", "specsBarValue"},
            [&](const std::string& name, const json& value) {
                const std::string at = Field(where, name);
                if (name == "vehicleName") {
                    if (value.is_null()) {
                        vehicle.vehicleName.reset();
                    } else if (value.is_string()) {
                        vehicle.vehicleName = value.get<std::string>();
                    } else {
                        Refuse(at, "expected a string or null");
                    }
                } else if (name == "isVehiceUnlocked") {
                    vehicle.isVehiceUnlocked = Boolean(value, at);
                } else if (name == "vehiclePrice") {
                    // Past this branch the name can only be "specsBarValue", as Members has let no
                    // other through.
                    vehicle.vehiclePrice = Int32(value, at);
                } else if (value.is_null()) {
                    vehicle.specsBarValue.reset();
                } else if (value.is_array()) {
                    // Filled separately and moved in at the end. An empty JSON array thus becomes
                    // an empty list, which stays distinct from null.
                    std::vector<std::int32_t> values;
                    for (std::size_t i = 0; i < value.size(); ++i) {
                        values.push_back(Int32(value[i], at + "[" + std::to_string(i) + "]"));
                    }
                    vehicle.specsBarValue = std::move(values);
                } else {
                    Refuse(at, "expected an array of integers or null");
                }
            });
    return vehicle;
}

// The storage a list of the class library has after `count` additions to an empty list: none,
// then 4 slots, doubling whenever full.
std::int32_t GrownCapacity(std::size_t count) {
    // Examples: 4 items give 4, 5 give 8, and 9 give 16.
    if (count == 0) return 0;
    std::size_t capacity = 4;
    while (capacity < count) capacity *= 2;
    return static_cast<std::int32_t>(capacity);
}

}  // namespace

nlohmann::json ParseRecordJson(std::string_view text, const JsonLimits& limits) {
    std::size_t elements = 0;
    std::size_t members = 0;
    std::size_t textBytes = 0;
    // Whether each open container is an array, outermost first; depth is bounded, so is this.
    std::vector<bool> inArray;
    const auto count = [&](std::size_t& counter, std::size_t limit, const char* what) {
        // Counts first and compares after, so exactly `limit` items pass and the next one throws.
        if (++counter > limit) {
            Refuse("the JSON", "more " + std::string(what) + " than a record holds (" +
                                   std::to_string(limit) + ")");
        }
    };
    const auto addText = [&](const std::string& value) {
        // Keys and string values share this one total.
        textBytes += value.size();
        if (textBytes > limits.maxTextBytes) {
            Refuse("the JSON", "more text than a record holds (" +
                                   std::to_string(limits.maxTextBytes) + " bytes)");
        }
    };
    // Called by the parser before it makes room for each value, so a refusal comes before the
    // memory is taken.
    const json::parser_callback_t check = [&](int depth, json::parse_event_t event, json& parsed) {
        switch (event) {
            case json::parse_event_t::object_start:
            case json::parse_event_t::array_start:
                // Looks at the parent, so it must come before the push below. A container inside
                // an array counts as one of its elements; one that is an object's member was
                // already counted by its key.
                if (!inArray.empty() && inArray.back()) {
                    count(elements, limits.maxArrayElements, "array elements");
                }
                // The parser reports depth 0 for the outermost container. With a limit of 4, a
                // specs array arrives at depth 3 and passes, and anything opened inside it arrives
                // at 4 and is refused.
                if (depth + 1 > limits.maxDepth) {
                    Refuse("the JSON", "nested deeper than a record (" +
                                           std::to_string(limits.maxDepth) + " levels)");
                }
                inArray.push_back(event == json::parse_event_t::array_start);
                break;
            case json::parse_event_t::object_end:
            case json::parse_event_t::array_end:
                inArray.pop_back();
                break;
            case json::parse_event_t::key:
                count(members, limits.maxObjectMembers, "object members");
                addText(parsed.get_ref<const std::string&>());
                break;
            case json::parse_event_t::value:
                if (!inArray.empty() && inArray.back()) {
                    count(elements, limits.maxArrayElements, "array elements");
                }
                if (parsed.is_string()) addText(parsed.get_ref<const std::string&>());
                break;
        }
        // Returning false would make the parser silently drop the value; limits are enforced by
        // throwing instead.
        return true;
    };
    return json::parse(text.begin(), text.end(), check);
}

// ordered_json keeps insertion order, so the order of the assignments below is the order of the
// output.
nlohmann::ordered_json PlayerDataToJson(const game::PlayerData& data) {
    nlohmann::ordered_json vehicles = nlohmann::ordered_json::array();
    for (const std::optional<game::VehicleData>& item : data.vehicles.items) {
        if (!item) {
            // Keeps a place for the empty entry, so the vehicles after it hold their index when
            // read back.
            vehicles.push_back(nullptr);
            continue;
        }
        const game::VehicleData& vehicle = *item;
        nlohmann::ordered_json entry;
        entry["vehicleName"] =
            vehicle.vehicleName ? nlohmann::ordered_json(*vehicle.vehicleName) : nullptr;
        entry["isVehiceUnlocked"] = vehicle.isVehiceUnlocked;
        entry["vehiclePrice"] = vehicle.vehiclePrice;
        entry["specsBarValue"] =
            vehicle.specsBarValue ? nlohmann::ordered_json(*vehicle.specsBarValue) : nullptr;
        vehicles.push_back(std::move(entry));
    }
    nlohmann::ordered_json json;
    // The library builds an object from this list because each inner pair starts with a string.
    json["settingValues"] = {{"isMusicSoundOn", data.settingValues.isMusicSoundOn},
                             {"iseffectSoundOn", data.settingValues.iseffectSoundOn}};
    json["totalCoins"] = data.totalCoins;
    json["unlockedLevels"] = data.unlockedLevels;
    json["vehicles"] = std::move(vehicles);
    json["rateUs"] = data.rateUs;
    return json;
}

game::PlayerData JsonToPlayerData(const nlohmann::json& json) {
    game::PlayerData data;
    Members(json, "", {"settingValues", "totalCoins", "unlockedLevels", "vehicles", "rateUs"},
            [&](const std::string& name, const nlohmann::json& value) {
                if (name == "settingValues") {
                    Members(value, name, {"isMusicSoundOn", "iseffectSoundOn"},
                            [&](const std::string& setting, const nlohmann::json& flag) {
                                // Members admits just two names here, so anything but
                                // "isMusicSoundOn" is the other flag.
                                bool& target = setting == "isMusicSoundOn"
                                                   ? data.settingValues.isMusicSoundOn
                                                   : data.settingValues.iseffectSoundOn;
                                target = Boolean(flag, Field(name, setting));
                            });
                } else if (name == "totalCoins") {
                    data.totalCoins = Int32(value, name);
                } else if (name == "unlockedLevels") {
                    data.unlockedLevels = Int32(value, name);
                } else if (name == "rateUs") {
                    data.rateUs = Boolean(value, name);
                } else {
                    if (!value.is_array()) Refuse(name, "expected an array of vehicles");
                    for (std::size_t i = 0; i < value.size(); ++i) {
                        // A null entry of the list stays one.
                        if (value[i].is_null()) {
                            data.vehicles.items.emplace_back();
                            continue;
                        }
                        data.vehicles.items.push_back(
                            Vehicle(value[i], name + "[" + std::to_string(i) + "]"));
                    }
                }
            });
    // Set after the walk, from the final item count, with null entries included. Three entries
    // give capacity 4 and version 3, one step per addition.
    data.vehicles.capacity = GrownCapacity(data.vehicles.items.size());
    data.vehicles.version = static_cast<std::int32_t>(data.vehicles.items.size());
    return data;
}

}  // namespace carfactory_save
