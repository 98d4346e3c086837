#pragma once

// Internal to the save format: the class metadata of a save file, as object-model metadata for
// the graph path and as the exact bytes of the records for the direct path.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/nrbf/Graph.h"

namespace game::save_format {

inline constexpr std::string_view kListPrefix = "System.Collections.Generic.List`1[[";
inline constexpr std::string_view kListSuffix = "]]";

/// The library record's id in files this game writes (the reference writes the same).
inline constexpr std::int32_t kLibraryId = 2;

/// Most bytes of vehicles, names and specs values (4 per value) a decoded record may hold. A file
/// can share one long name or array among many vehicles, and every vehicle holds its own copy, so
/// without this a few MB of file could decode to many GB.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{16} << 20;

/// Everything about a save file that depends only on the game library name. Immutable once
/// built; the one for the configured name lives for the whole process.
struct Schema {
    std::string libraryName;
    std::shared_ptr<const engine::nrbf::ClassInfo> playerData;
    std::shared_ptr<const engine::nrbf::ClassInfo> settingScript;
    std::shared_ptr<const engine::nrbf::ClassInfo> list;
    std::shared_ptr<const engine::nrbf::ClassInfo> vehicleData;
    engine::nrbf::MemberType vehicleElement;

    /// The bytes of the records the direct path writes and expects, each from just after the
    /// record's object id: a class record's name, members, types and library id; the library
    /// record from its record type on; the storage array's shape (before its length) and its
    /// element type (after it).
    std::vector<std::uint8_t> libraryRecord;
    std::vector<std::uint8_t> playerDataMetadata;
    std::vector<std::uint8_t> settingScriptMetadata;
    std::vector<std::uint8_t> listMetadata;
    std::vector<std::uint8_t> vehicleDataMetadata;
    std::vector<std::uint8_t> storageShape;
    std::vector<std::uint8_t> storageElementType;

    explicit Schema(std::string_view library);
};

/// The schema for `libraryName`: the shared one for the game's library name, else one built
/// into `other`, which must outlive its use.
const Schema& SchemaFor(std::string_view libraryName, std::unique_ptr<Schema>& other);

/// Gives equal values one object id, without an allocation per value: open addressing over a
/// table sized once for the most values a record can have. Keys are borrowed, not copied.
template <class Key>
class ValueIds {
public:
    explicit ValueIds(std::size_t most) {
        std::size_t size = 8;
        while (size < 2 * most) size *= 2;
        slots_.assign(size, Slot{});
    }

    /// The id stored for a value equal to `key`, or a new slot (id 0) for the caller to fill.
    std::int32_t& Find(const Key& key, std::size_t hash) {
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (!slot.key) {
                slot.key = &key;
                return slot.id;
            }
            if (*slot.key == key) return slot.id;
        }
    }

private:
    struct Slot {
        const Key* key = nullptr;
        std::int32_t id = 0;
    };
    std::vector<Slot> slots_;
};

/// A hash of an Int32 array, for ValueIds.
std::size_t HashValues(const std::vector<std::int32_t>& values);

}  // namespace game::save_format
