/*
 * Writes a PlayerData as one fixed sequence of .NET binary-format records and reads that same
 * sequence back, without building an object graph. Both directions keep one order: header,
 * library, root, settings, list, list storage, vehicles, number arrays, end record. The schema
 * supplies the metadata bytes, which the writer copies out and the reader compares byte for byte,
 * so a change to the order or fields on one side needs the same change on the other. The reader is
 * looser about object ids: apart from the root's, it takes whatever ids rise in the order objects
 * are first met.
 */
#include "game/persistence/CanonicalCodec.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/nrbf/Reader.h"

namespace game::save_format {

namespace {

using engine::nrbf::RecordType;

constexpr std::uint8_t Byte(RecordType type) {
    return static_cast<std::uint8_t>(type);
}

// Object ids the direct writer gives: the root 1 (the library takes 2), then the settings, the
// list, its storage, and the vehicles in list order (a null entry has none).
constexpr std::int32_t kRootId = 1;
constexpr std::int32_t kSettingsId = 3;
constexpr std::int32_t kListId = 4;
constexpr std::int32_t kStorageId = 5;
// Vehicles count up from here and names and arrays carry on after the last one: with two vehicles
// these are 6 and 7, and the first name or array gets 8.
constexpr std::int32_t kFirstVehicleId = 6;

// Compared whole by ReadCanonical, so a file that opens with other bytes is refused before
// anything in it is read.
constexpr std::uint8_t kHeader[] = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0, 0, 0, 0, 0, 0, 0};

// Appends to the caller's vector, which it holds by reference and which must therefore outlive it.
class Output {
public:
    explicit Output(std::vector<std::uint8_t>& out) : out_(out) {}
    void U8(std::uint8_t value) { out_.push_back(value); }
    void I32(std::int32_t value) {
        // Shifting the unsigned bits keeps negative values well defined. The lowest byte goes
        // first on any host: 0x01020304 becomes 04 03 02 01.
        const auto bits = static_cast<std::uint32_t>(value);
        const std::uint8_t bytes[4] = {
            static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
            static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)};
        out_.insert(out_.end(), bytes, bytes + 4);
    }
    void Bytes(std::span<const std::uint8_t> bytes) {
        out_.insert(out_.end(), bytes.begin(), bytes.end());
    }
    // The length goes first, in groups of seven bits, lowest group first, with the top bit set
    // while more follow. A length of 300 is written as AC 02: 300 & 0x7f is 0x2C, marked to 0xAC,
    // and 300 >> 7 is 2.
    void String(const std::string& text) {
        auto length = static_cast<std::uint32_t>(text.size());
        while (length >= 0x80) {
            U8(static_cast<std::uint8_t>(length | 0x80));
            length >>= 7;
        }
        U8(static_cast<std::uint8_t>(length));
        out_.insert(out_.end(), text.begin(), text.end());
    }

private:
    std::vector<std::uint8_t>& out_;
};

// Reads from the bytes; every read fails (returns false) rather than pass the end.
class Input {
public:
    explicit Input(std::span<const std::uint8_t> bytes) : bytes_(bytes) {}

    bool U8(std::uint8_t& value) {
        if (pos_ >= bytes_.size()) return false;
        value = bytes_[pos_++];
        return true;
    }
    bool I32(std::int32_t& value) {
        // pos_ never passes the size, so this subtraction cannot wrap. Adding to pos_ instead
        // would need its own overflow check.
        if (bytes_.size() - pos_ < 4) return false;
        const std::uint8_t* p = bytes_.data() + pos_;
        value = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
            static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24);
        pos_ += 4;
        return true;
    }
    // Moves on only after a full match. An empty `expected` matches anywhere, even at the end.
    bool Expect(std::span<const std::uint8_t> expected) {
        if (bytes_.size() - pos_ < expected.size() ||
            !std::equal(expected.begin(), expected.end(),
                        bytes_.begin() + static_cast<std::ptrdiff_t>(pos_))) {
            return false;
        }
        pos_ += expected.size();
        return true;
    }
    bool ExpectU8(std::uint8_t expected) {
        std::uint8_t value = 0;
        return U8(value) && value == expected;
    }
    bool ExpectI32(std::int32_t expected) {
        std::int32_t value = 0;
        return I32(value) && value == expected;
    }
    // A length-prefixed string, under the binary-format reader's rules.
    bool String(std::string& text) {
        std::uint32_t length = 0;
        for (int shift = 0;; shift += 7) {
            std::uint8_t byte = 0;
            // The fifth byte supplies bits 28 to 30, so a value above 7 would take the length past
            // 2^31 - 1. The same test refuses a continuation bit there, so no length runs to a
            // sixth byte.
            if (shift == 35 || !U8(byte) || (shift == 28 && byte > 0x07)) return false;
            length |= static_cast<std::uint32_t>(byte & 0x7f) << shift;
            if ((byte & 0x80) == 0) break;
        }
        // Checked before the copy, so a false length can neither read past the end nor cause a
        // large allocation.
        if (length > bytes_.size() - pos_) return false;
        text.assign(reinterpret_cast<const char*>(bytes_.data() + pos_), length);
        pos_ += length;
        return true;
    }
    std::size_t Remaining() const { return bytes_.size() - pos_; }

private:
    std::span<const std::uint8_t> bytes_;
    std::size_t pos_ = 0;
};

// Picks the shortest record for the run: one byte for a single null, two for 2 to 255, five from
// 256 on. `count` must be at least 1, since ReadCanonical refuses an empty run; both callers check
// this first.
void NullRun(Output& out, std::size_t count) {
    if (count == 1) {
        out.U8(Byte(RecordType::ObjectNull));
    } else if (count < 256) {
        out.U8(Byte(RecordType::ObjectNullMultiple256));
        out.U8(static_cast<std::uint8_t>(count));
    } else {
        out.U8(Byte(RecordType::ObjectNullMultiple));
        out.I32(static_cast<std::int32_t>(count));
    }
}

// Position of `id` in an ascending list of ids, or none.
std::optional<std::size_t> Position(const std::vector<std::int32_t>& ids, std::int32_t id) {
    // The binary search relies on the ids having been added in rising order, which the reader
    // enforces before it stores one.
    auto it = std::lower_bound(ids.begin(), ids.end(), id);
    if (it == ids.end() || *it != id) return std::nullopt;
    return static_cast<std::size_t>(it - ids.begin());
}

}  // namespace

// Appends the records to `bytes` and keeps what is already there.
void WriteCanonical(const PlayerData& data, const Schema& schema,
                    std::vector<std::uint8_t>& bytes) {
    const auto& items = data.vehicles.items;
    const std::size_t size = items.size();
    // The stored capacity may be negative or smaller than the list, so the slot count never falls
    // below the number of items: capacity -1 with 3 items gives 3 slots, capacity 8 gives 8.
    const std::size_t slots =
        std::max<std::size_t>(static_cast<std::size_t>(std::max(data.vehicles.capacity, 0)), size);
    // An estimate that spares reallocations; the output does not depend on it.
    bytes.reserve(bytes.size() + 700 + schema.libraryRecord.size() + schema.listMetadata.size() +
                  64 * size);
    Output out(bytes);

    out.Bytes(kHeader);
    out.Bytes(schema.libraryRecord);
    out.U8(Byte(RecordType::ClassWithMembersAndTypes));
    out.I32(kRootId);
    out.Bytes(schema.playerDataMetadata);
    // The settings and the list are named here by id and written as records of their own further
    // down.
    out.U8(Byte(RecordType::MemberReference));
    out.I32(kSettingsId);
    out.I32(data.totalCoins);
    out.I32(data.unlockedLevels);
    out.U8(Byte(RecordType::MemberReference));
    out.I32(kListId);
    out.U8(data.rateUs ? 1 : 0);

    out.U8(Byte(RecordType::ClassWithMembersAndTypes));
    out.I32(kSettingsId);
    out.Bytes(schema.settingScriptMetadata);
    out.U8(data.settingValues.isMusicSoundOn ? 1 : 0);
    out.U8(data.settingValues.iseffectSoundOn ? 1 : 0);

    out.U8(Byte(RecordType::SystemClassWithMembersAndTypes));
    out.I32(kListId);
    out.Bytes(schema.listMetadata);
    out.U8(Byte(RecordType::MemberReference));
    out.I32(kStorageId);
    out.I32(static_cast<std::int32_t>(size));
    out.I32(data.vehicles.version);

    out.U8(Byte(RecordType::BinaryArray));
    out.I32(kStorageId);
    out.Bytes(schema.storageShape);
    out.I32(static_cast<std::int32_t>(slots));
    out.Bytes(schema.storageElementType);
    // Null entries and the free slots after the items are written as runs, a run of null
    // entries at the end of the items and the free slots as one.
    std::size_t nulls = 0;
    // These ids are promised before the vehicles are written. The vehicle loop below must skip the
    // same null entries and count from the same start, or the references would point at the wrong
    // records.
    std::int32_t vehicleId = kFirstVehicleId;
    for (std::size_t i = 0; i < size; ++i) {
        if (!items[i]) {
            ++nulls;
            continue;
        }
        if (nulls > 0) NullRun(out, nulls);
        nulls = 0;
        out.U8(Byte(RecordType::MemberReference));
        out.I32(vehicleId++);
    }
    // For A, null, B, null with 6 slots the storage holds reference 6, one null, reference 7, then
    // a single run of 1 + 2 = 3 nulls.
    nulls += slots - size;
    if (nulls > 0) NullRun(out, nulls);

    // Names are written in place where first met; arrays are numbered where first met and
    // written after the vehicles, in that order. Equal values are one object.
    std::int32_t nextId = vehicleId;
    // Find gives a reference to the id kept for a value, 0 while it has none. Assigning through
    // that reference is what lets the next equal value be found.
    ValueIds<std::string> names(size);
    ValueIds<std::vector<std::int32_t>> arrays(size);
    std::vector<std::pair<std::int32_t, const std::vector<std::int32_t>*>> arraysToWrite;
    std::int32_t id = kFirstVehicleId - 1;
    for (std::size_t i = 0; i < size; ++i) {
        if (!items[i]) continue;
        const VehicleData& vehicle = *items[i];
        ++id;
        // The first vehicle present carries the class metadata, and later ones point back to it by
        // its id. Null entries take no id, so this holds even when the list starts with nulls.
        if (id == kFirstVehicleId) {
            out.U8(Byte(RecordType::ClassWithMembersAndTypes));
            out.I32(id);
            out.Bytes(schema.vehicleDataMetadata);
        } else {
            out.U8(Byte(RecordType::ClassWithId));
            out.I32(id);
            out.I32(kFirstVehicleId);
        }
        if (!vehicle.vehicleName) {
            out.U8(Byte(RecordType::ObjectNull));
        } else if (std::int32_t& nameId = names.Find(
                       *vehicle.vehicleName, std::hash<std::string>{}(*vehicle.vehicleName));
                   nameId != 0) {
            out.U8(Byte(RecordType::MemberReference));
            out.I32(nameId);
        } else {
            // Names and arrays draw on one counter, in the order met. Two vehicles with equal
            // names and equal arrays give name 8 and array 9, and the second vehicle refers to
            // both.
            nameId = nextId++;
            out.U8(Byte(RecordType::BinaryObjectString));
            out.I32(nameId);
            out.String(*vehicle.vehicleName);
        }
        out.U8(vehicle.isVehiceUnlocked ? 1 : 0);
        out.I32(vehicle.vehiclePrice);
        // A missing array is written as null, while an empty one becomes an array object of length
        // 0, so the two stay distinct when read back.
        if (!vehicle.specsBarValue) {
            out.U8(Byte(RecordType::ObjectNull));
        } else {
            std::int32_t& arrayId =
                arrays.Find(*vehicle.specsBarValue, HashValues(*vehicle.specsBarValue));
            if (arrayId == 0) {
                arrayId = nextId++;
                // Points into `data`, which is not changed during the call, so the numbers need no
                // copy.
                arraysToWrite.emplace_back(arrayId, &*vehicle.specsBarValue);
            }
            out.U8(Byte(RecordType::MemberReference));
            out.I32(arrayId);
        }
    }
    // The order must be that of the first references, because the reader expects the arrays in
    // exactly that sequence.
    for (const auto& [id, values] : arraysToWrite) {
        out.U8(Byte(RecordType::ArraySinglePrimitive));
        out.I32(id);
        out.I32(static_cast<std::int32_t>(values->size()));
        out.U8(static_cast<std::uint8_t>(engine::nrbf::PrimitiveType::Int32));
        for (std::int32_t value : *values) out.I32(value);
    }
    out.U8(Byte(RecordType::MessageEnd));
}

// Returns false at the first thing that departs from the layout or exceeds a limit. Fields are
// stored as they are read, so after a false return `data` may be partly overwritten and must not
// be used as a result.
bool ReadCanonical(std::span<const std::uint8_t> bytes, const Schema& schema, PlayerData& data) {
    Input in(bytes);
    const std::size_t elementLimit = engine::nrbf::ReadLimits{}.maxArrayElements;
    // Up to this many vehicles the graph a file stands for (about three objects and four
    // members each) stays well inside the graph reader's limits on objects and members, so this
    // path never takes a file the graph path would refuse; larger lists take the graph path.
    constexpr std::int32_t kMaxVehicles = 4096;
    // With 4096 vehicles the two sums are 12304 objects and 16448 members; the build stops if the
    // graph reader's limits ever drop to these or below.
    static_assert(3 * kMaxVehicles + 16 < engine::nrbf::ReadLimits{}.maxObjects &&
                  4 * kMaxVehicles + 64 < engine::nrbf::ReadLimits{}.maxMembers);
    // Ids must rise as objects are first met, which also proves them distinct.
    std::int32_t lastId = 2;
    // Ids 1 and 2 belong to the root and the library, so 3 is the lowest one accepted. Zero and
    // negative ids fail as well, which leaves 0 free to mark a slot without a vehicle.
    auto fresh = [&](std::int32_t id) {
        if (id <= lastId) return false;
        lastId = id;
        return true;
    };

    std::int32_t settingsId = 0;
    std::int32_t listId = 0;
    std::uint8_t flag = 0;
    // The chain stops at the first failure, so its order is the file's order. The two ids are
    // checked for freshness last, but still in the order they were met.
    if (!in.Expect(kHeader) || !in.Expect(schema.libraryRecord) ||
        !in.ExpectU8(Byte(RecordType::ClassWithMembersAndTypes)) || !in.ExpectI32(kRootId) ||
        !in.Expect(schema.playerDataMetadata) || !in.ExpectU8(Byte(RecordType::MemberReference)) ||
        !in.I32(settingsId) || !in.I32(data.totalCoins) || !in.I32(data.unlockedLevels) ||
        !in.ExpectU8(Byte(RecordType::MemberReference)) || !in.I32(listId) || !in.U8(flag) ||
        !fresh(settingsId) || !fresh(listId)) {
        return false;
    }
    // Any non-zero byte counts as true, although the writer puts out 1.
    data.rateUs = flag != 0;

    std::uint8_t music = 0;
    std::uint8_t effect = 0;
    if (!in.ExpectU8(Byte(RecordType::ClassWithMembersAndTypes)) || !in.ExpectI32(settingsId) ||
        !in.Expect(schema.settingScriptMetadata) || !in.U8(music) || !in.U8(effect)) {
        return false;
    }
    data.settingValues = {music != 0, effect != 0};

    std::int32_t storageId = 0;
    std::int32_t size = 0;
    std::int32_t length = 0;
    // Both counts are bounded here, before anything is allocated from them, and `length` is at
    // least `size`, so every item has a slot.
    if (!in.ExpectU8(Byte(RecordType::SystemClassWithMembersAndTypes)) || !in.ExpectI32(listId) ||
        !in.Expect(schema.listMetadata) || !in.ExpectU8(Byte(RecordType::MemberReference)) ||
        !in.I32(storageId) || !in.I32(size) || !in.I32(data.vehicles.version) ||
        !fresh(storageId) || !in.ExpectU8(Byte(RecordType::BinaryArray)) ||
        !in.ExpectI32(storageId) || !in.Expect(schema.storageShape) || !in.I32(length) ||
        !in.Expect(schema.storageElementType) || size < 0 || size > kMaxVehicles || length < size ||
        static_cast<std::size_t>(length) > elementLimit) {
        return false;
    }
    // Running total for the element limit: the storage slots count first and each number array
    // adds to it.
    std::size_t elements = static_cast<std::size_t>(length);

    // The storage: references to the vehicles and null entries in the first `size` slots,
    // only nulls after them. A slot without a vehicle keeps id 0.
    std::vector<std::int32_t> vehicleIds(static_cast<std::size_t>(size), 0);
    for (std::int32_t filled = 0; filled < length;) {
        std::uint8_t record = 0;
        if (!in.U8(record)) return false;
        if (record == Byte(RecordType::MemberReference)) {
            std::int32_t id = 0;
            // A reference in the free slots after the items is refused; a null run, however, may
            // cross from the items into them.
            if (filled >= size || !in.I32(id) || !fresh(id)) return false;
            vehicleIds[static_cast<std::size_t>(filled)] = id;
            ++filled;
            continue;
        }
        std::int32_t run = 1;
        if (record == Byte(RecordType::ObjectNullMultiple256)) {
            std::uint8_t count = 0;
            if (!in.U8(count)) return false;
            run = count;
        } else if (record == Byte(RecordType::ObjectNullMultiple)) {
            if (!in.I32(run)) return false;
        } else if (record != Byte(RecordType::ObjectNull)) {
            return false;
        }
        // A run of 0 would make no progress, and comparing with what is left avoids overflow in
        // `filled + run`. With length 8 and 3 slots filled, a run of 5 passes and 6 fails.
        if (run < 1 || run > length - filled) return false;
        filled += run;
    }

    // The vehicles, in list order; names in place or referring to an earlier one, arrays by
    // reference. Both kinds of ids rise, so earlier ones are found by binary search.
    auto& items = data.vehicles.items;
    // Drops whatever the list held before, so null slots come out empty.
    items.assign(static_cast<std::size_t>(size), std::nullopt);
    std::vector<std::int32_t> nameIds;
    // Runs parallel to nameIds: the index of the item that holds the name with that id.
    std::vector<std::size_t> nameOwners;
    std::vector<std::int32_t> arrayIds;
    // For each item the index of its array in arrayIds, or SIZE_MAX when it has none.
    std::vector<std::size_t> arrayOf(items.size(), SIZE_MAX);
    std::size_t recordBytes = 0;
    // Charges bytes against the budget for the whole record. recordBytes never exceeds
    // kMaxRecordBytes, so the subtraction cannot wrap; a refused charge changes nothing.
    auto hold = [&](std::size_t bytes) {
        if (bytes > kMaxRecordBytes - recordBytes) return false;
        recordBytes += bytes;
        return true;
    };
    // Counted as the graph path counts it, so that both take the same records.
    if (!hold(items.size() * sizeof(VehicleData))) return false;
    std::int32_t firstVehicleId = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (vehicleIds[i] == 0) continue;
        VehicleData& vehicle = items[i].emplace();
        // 0 can stand for "none yet" because vehicle ids are above 2.
        const bool first = firstVehicleId == 0;
        if (first) firstVehicleId = vehicleIds[i];
        if (!in.ExpectU8(
                Byte(first ? RecordType::ClassWithMembersAndTypes : RecordType::ClassWithId)) ||
            !in.ExpectI32(vehicleIds[i]) ||
            !(first ? in.Expect(schema.vehicleDataMetadata) : in.ExpectI32(firstVehicleId))) {
            return false;
        }
        std::uint8_t record = 0;
        std::int32_t id = 0;
        if (!in.U8(record)) return false;
        if (record == Byte(RecordType::BinaryObjectString)) {
            std::string name;
            if (!in.I32(id) || !fresh(id) || !in.String(name) || !hold(name.size())) return false;
            vehicle.vehicleName = std::move(name);
            nameIds.push_back(id);
            nameOwners.push_back(i);
        } else if (record == Byte(RecordType::MemberReference)) {
            if (!in.I32(id)) return false;
            const std::optional<std::size_t> at = Position(nameIds, id);
            // Each vehicle gets its own copy of a shared name, so each use is charged: a 1000-byte
            // name used by three vehicles counts 3000. An id that belongs to a vehicle or an array
            // is not in nameIds and is refused.
            if (!at || !hold(items[nameOwners[*at]]->vehicleName->size())) return false;
            vehicle.vehicleName = items[nameOwners[*at]]->vehicleName;
        } else if (record != Byte(RecordType::ObjectNull)) {
            return false;
        }
        if (!in.U8(flag) || !in.I32(vehicle.vehiclePrice) || !in.U8(record)) return false;
        vehicle.isVehiceUnlocked = flag != 0;
        if (record == Byte(RecordType::MemberReference)) {
            if (!in.I32(id)) return false;
            // A higher id is an array met for the first time, whose record follows after the
            // vehicles. Any other id must already be a known array, so a reference to a name
            // fails.
            if (id > lastId) {
                lastId = id;
                arrayIds.push_back(id);
                arrayOf[i] = arrayIds.size() - 1;
            } else {
                const std::optional<std::size_t> at = Position(arrayIds, id);
                if (!at) return false;
                arrayOf[i] = *at;
            }
        } else if (record != Byte(RecordType::ObjectNull)) {
            return false;
        }
    }

    // The arrays, in the order first referred to.
    std::vector<std::vector<std::int32_t>> arrays(arrayIds.size());
    // How many vehicles use each array; needed first for the byte budget and then to tell the last
    // user from the earlier ones.
    std::vector<std::size_t> users(arrays.size(), 0);
    for (std::size_t k : arrayOf) {
        if (k != SIZE_MAX) ++users[k];
    }
    for (std::size_t k = 0; k < arrayIds.size(); ++k) {
        std::int32_t count = 0;
        // The count is held to the bytes left before the resize, so a short file cannot ask for a
        // huge array: 10 bytes left allow at most 2 numbers. `count < 0` has to come before the
        // casts to an unsigned type.
        if (!in.ExpectU8(Byte(RecordType::ArraySinglePrimitive)) || !in.ExpectI32(arrayIds[k]) ||
            !in.I32(count) ||
            !in.ExpectU8(static_cast<std::uint8_t>(engine::nrbf::PrimitiveType::Int32)) ||
            count < 0 || static_cast<std::size_t>(count) > in.Remaining() / 4 ||
            static_cast<std::size_t>(count) > elementLimit - elements) {
            return false;
        }
        elements += static_cast<std::size_t>(count);
        // Dividing avoids overflow in users * 4 * count. With 100 bytes of budget left and 5
        // numbers, 100 / 4 / 5 allows 5 users and refuses 6. A count of 0 is replaced by 1 to keep
        // the divisor valid.
        if (users[k] > (kMaxRecordBytes - recordBytes) / 4 / (count == 0 ? 1 : count)) {
            return false;
        }
        recordBytes += users[k] * 4 * static_cast<std::size_t>(count);
        arrays[k].resize(static_cast<std::size_t>(count));
        // The result can be ignored because the count was already checked against the remaining
        // bytes.
        for (std::int32_t& value : arrays[k]) in.I32(value);
    }
    if (!in.ExpectU8(Byte(RecordType::MessageEnd))) return false;

    // An array used by one vehicle only is moved into it; a shared one is copied to all but its
    // last user.
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t k = arrayOf[i];
        if (k == SIZE_MAX) continue;
        // Reaches 0 at the last user. Moving any earlier would leave the later vehicles with an
        // emptied array.
        if (--users[k] == 0) {
            items[i]->specsBarValue = std::move(arrays[k]);
        } else {
            items[i]->specsBarValue = arrays[k];
        }
    }
    // Keeps the free slots, so writing the data again gives the same number of slots.
    data.vehicles.capacity = length;
    return true;
}

}  // namespace game::save_format
