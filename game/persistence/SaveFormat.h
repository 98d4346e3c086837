#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nrbf/Graph.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// Thrown by DecodePlayerData for bytes that are not a PlayerData graph. what() reads
/// "<problem> in <record> record at offset N" whenever the problem lies in one record.
class SaveFormatError : public std::runtime_error {
public:
    SaveFormatError(const std::string& message, std::optional<std::size_t> offset)
        : std::runtime_error(message), offset_(offset) {}

    /// Offset of the record at fault, when there is one.
    std::optional<std::size_t> Offset() const { return offset_; }

private:
    std::optional<std::size_t> offset_;
};

/// Full name of the game's code module as save files spell it (the build setting
/// CARFACTORY_GAME_LIBRARY_NAME), e.g. "CarFactory.Game, Version=1.0.0.0, Culture=neutral,
/// PublicKeyToken=null".
std::string_view GameLibraryName();

/// Builds the object graph of a save file for `data`: the root PlayerData, its SettingScript,
/// the vehicle list with its storage array of max(capacity, size) slots, the vehicles, their
/// names and specsBarValue arrays. Equal names, and equal arrays, become one shared object.
engine::nrbf::Graph PlayerDataToGraph(const PlayerData& data,
                                      std::string_view libraryName = GameLibraryName());

/// Reads a PlayerData back from a graph. Classes bind by class name and by the library's simple
/// name (versions are not compared). Throws SaveFormatError when the root is not a PlayerData
/// or any part is missing or of another shape.
PlayerData GraphToPlayerData(const engine::nrbf::Graph& graph,
                             std::string_view libraryName = GameLibraryName());

/// The bytes of a save file holding `data`, in the save format's record order (the same bytes
/// as writing PlayerDataToGraph(data)). Runs on the caller's thread; pure.
std::vector<std::uint8_t> EncodePlayerData(const PlayerData& data,
                                           std::string_view libraryName = GameLibraryName());

/// Reads the bytes of a save file in any record order the binary format allows (bytes after
/// its end are ignored); every call returns a new record. Throws SaveFormatError naming the
/// record and offset at fault.
PlayerData DecodePlayerData(std::span<const std::uint8_t> bytes,
                            std::string_view libraryName = GameLibraryName());

}  // namespace game
