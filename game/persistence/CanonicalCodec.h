#pragma once

// Internal to the save format: the direct path between a record and the bytes of its file,
// without building the object graph. The save format's files are small and always laid out
// the same way, so this is what saves and loads use; the graph path reads every other layout.

#include <cstdint>
#include <span>
#include <vector>

#include "game/persistence/PlayerData.h"
#include "game/persistence/SaveSchema.h"

namespace game::save_format {

/// Appends the file of `data` to `out`, record by record in the save format's order; the same
/// bytes as the binary-format writer gives for PlayerDataToGraph(data).
void WriteCanonical(const PlayerData& data, const Schema& schema, std::vector<std::uint8_t>& out);

/// Reads a file laid out as WriteCanonical and the class library's serializer lay it out (in
/// that record order, with ids that increase as objects are first met) straight into `data`.
/// False for anything else, valid or not, with `data` unspecified: the caller then takes the
/// graph path, which reads every layout and names the fault of a damaged file. Never reads
/// outside `bytes`; accepts nothing the graph path would refuse.
bool ReadCanonical(std::span<const std::uint8_t> bytes, const Schema& schema, PlayerData& data);

}  // namespace game::save_format
