#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>
#include <string_view>

#include "game/persistence/PlayerData.h"

namespace carfactory_save {

/// Thrown by JsonToPlayerData for JSON that is not a record; the message starts with the path
/// of the offending value, e.g. "vehicles[2].vehiclePrice: expected a 32-bit integer".
class JsonRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// Most a record's JSON may hold, as the save format bounds what a record holds: objects
/// within arrays within objects, no deeper (the record, its vehicles, each vehicle, its specs
/// values); as many array elements in all as a save file's arrays may hold, as many object
/// members as its class objects, and as many bytes of text as a record's names.
struct JsonLimits {
    int maxDepth = 4;
    std::size_t maxArrayElements = std::size_t{1} << 20;
    std::size_t maxObjectMembers = std::size_t{1} << 16;
    std::size_t maxTextBytes = std::size_t{16} << 20;
};

/// Parses the JSON of a record, refusing with JsonRecordError, as soon as it is met, whatever
/// goes past `limits` (so memory stays in proportion to what a record can hold, whatever the
/// text); malformed JSON throws nlohmann::json::parse_error.
nlohmann::json ParseRecordJson(std::string_view text, const JsonLimits& limits = {});

/// The record as JSON, with the record's own field names in declaration order; a name, array
/// or vehicle (a null entry of the list) that is none is null. The list's capacity and change
/// counter are not shown.
nlohmann::ordered_json PlayerDataToJson(const game::PlayerData& data);

/// The record a JSON object describes. Missing fields keep a new record's values; unknown
/// fields and values of the wrong type are refused. The vehicle list gets the capacity and
/// change counter of a list filled item by item.
game::PlayerData JsonToPlayerData(const nlohmann::json& json);

}  // namespace carfactory_save
