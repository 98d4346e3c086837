#pragma once

#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

#include "game/persistence/PlayerData.h"

namespace carfactory_save {

/// Thrown by JsonToPlayerData for JSON that is not a record; the message starts with the path
/// of the offending value, e.g. "vehicles[2].vehiclePrice: expected a 32-bit integer".
class JsonRecordError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

/// The record as JSON, with the record's own field names in declaration order; a name or array
/// that is none is null. The list's capacity and change counter are not shown.
nlohmann::ordered_json PlayerDataToJson(const game::PlayerData& data);

/// The record a JSON object describes. Missing fields keep a new record's values; unknown
/// fields and values of the wrong type are refused. The vehicle list gets the capacity and
/// change counter of a list filled item by item.
game::PlayerData JsonToPlayerData(const nlohmann::json& json);

}  // namespace carfactory_save
