/*
 * Pins down the bytes a player record is saved as, and checks that decoding gives back the record
 * or a SaveFormatError. Encoded files are compared with hand-built streams and with the output of
 * the general graph writer. There are two ways to read a file: a direct path that takes the usual
 * layout only, and a graph path that takes other record orders too; several tests run both and
 * require the same record. The tests of refusals change a graph or the bytes, or limit the memory,
 * and then check the error that comes out.
 */
#include "game/persistence/SaveFormat.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/persistence/CanonicalCodec.h"
#include "tests/engine/nrbf/StreamBytes.h"
#include "tests/support/HeapWatch.h"

namespace game {
namespace {

namespace nrbf = engine::nrbf;
using nrbf::RecordType;
using nrbf::test::StreamBytes;

VehicleData Vehicle(std::optional<std::string> name, bool unlocked, std::int32_t price,
                    std::optional<std::vector<std::int32_t>> specs) {
    return VehicleData{std::move(name), unlocked, price, std::move(specs)};
}

// Capacity and version are taken as given and not matched to the vehicles, so a test can ask for
// free slots or for a capacity that is too small.
PlayerData WithVehicles(std::vector<std::optional<VehicleData>> vehicles, std::int32_t capacity,
                        std::int32_t version) {
    PlayerData data;
    data.vehicles.items = std::move(vehicles);
    data.vehicles.capacity = capacity;
    data.vehicles.version = version;
    return data;
}

// A match anywhere in the file counts, so callers that look for a record include its type and ids
// to make a chance match unlikely.
bool Contains(const std::vector<std::uint8_t>& bytes, std::initializer_list<std::uint8_t> part) {
    return std::search(bytes.begin(), bytes.end(), part.begin(), part.end()) != bytes.end();
}

// The file with its SettingScript record moved to the end, after the arrays: a forward
// reference the format allows, which the direct path does not take.
std::vector<std::uint8_t> WithSettingsLast(const std::vector<std::uint8_t>& bytes) {
    const nrbf::Graph graph = nrbf::Read(bytes);
    // Relies on the encoder's ids and order: 3 is the settings record and 4 the list right after
    // it, so the bytes between the two offsets are exactly the settings.
    const std::size_t start = graph.Find(3)->offset;
    const std::size_t end = graph.Find(4)->offset;
    std::vector<std::uint8_t> moved(bytes.begin(),
                                    bytes.begin() + static_cast<std::ptrdiff_t>(start));
    // Leaves out the last byte, the end record, which has to stay last and is added back after the
    // moved settings.
    moved.insert(moved.end(), bytes.begin() + static_cast<std::ptrdiff_t>(end), bytes.end() - 1);
    moved.insert(moved.end(), bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(end));
    moved.push_back(bytes.back());
    return moved;
}

TEST(SaveFormat, NewRecordIsWrittenInTheDocumentedLayout) {
    const std::string library(GameLibraryName());
    const std::string list = "System.Collections.Generic.List`1[[VehicleData, " + library + "]]";
    // A round trip alone would pass if encoder and decoder shared a mistake; a stream spelled out
    // by hand does not.
    StreamBytes s;
    s.Header(1).Library(2, library);
    // The ids in this file are 1 for the root, 2 for the library, 3 for the settings, 4 for the
    // list and 5 for its storage.
    s.Record(RecordType::ClassWithMembersAndTypes).I32(1).Str("PlayerData").I32(5);
    s.Str("settingValues").Str("totalCoins").Str("unlockedLevels").Str("vehicles").Str("rateUs");
    // One kind byte for each member in order, then the detail each kind needs: class name and
    // library id, the type code 8 for Int32 twice, the list's name alone because a system class
    // has no library id, and 1 for Boolean.
    s.U8(4).U8(0).U8(0).U8(3).U8(0);
    s.Str("SettingScript").I32(2).U8(8).U8(8).Str(list).U8(1);
    s.I32(2);
    // The values in member order, with references 3 and 4 to objects that come later in the file.
    s.Ref(3).I32(0).I32(0).Ref(4).U8(0);
    s.Record(RecordType::ClassWithMembersAndTypes).I32(3).Str("SettingScript").I32(2);
    s.Str("isMusicSoundOn").Str("iseffectSoundOn").U8(0).U8(0).U8(1).U8(1).I32(2);
    s.U8(1).U8(1);
    s.Record(RecordType::SystemClassWithMembersAndTypes).I32(4).Str(list).I32(3);
    s.Str("_items").Str("_size").Str("_version").U8(4).U8(0).U8(0);
    s.Str("VehicleData[]").I32(2).U8(8).U8(8);
    s.Ref(5).I32(0).I32(0);
    // Even an empty list writes its storage, as an array with rank 1 and length 0; _items is not
    // null.
    s.Record(RecordType::BinaryArray).I32(5).U8(0).I32(1).I32(0).U8(4).Str("VehicleData").I32(2);
    s.End();
    EXPECT_EQ(EncodePlayerData(PlayerData{}), s.Bytes());
}

TEST(SaveFormat, VehiclesFollowTheStorageArrayAndTheirArraysComeLast) {
    // Ids follow from when each object is first met: the two slots give the vehicles 6 and 7, then
    // vehicle 6 gives its name 8 and its array 9.
    PlayerData data = WithVehicles({Vehicle("A", true, 5, std::vector<std::int32_t>{7}),
                                    Vehicle(std::nullopt, false, -1, std::nullopt)},
                                   2, 2);
    StreamBytes vehicles;
    // After the storage array (id 5): vehicle 6 in full with its name in place, vehicle 7 tied
    // to its metadata with a null name and a null array, then the array of vehicle 6.
    vehicles.Ref(6).Ref(7);
    vehicles.Record(RecordType::ClassWithMembersAndTypes).I32(6).Str("VehicleData").I32(4);
    vehicles.Str("vehicleName").Str("isVehiceUnlocked").Str("vehiclePrice").Str("specsBarValue");
    vehicles.U8(1).U8(0).U8(0).U8(7).U8(1).U8(8).U8(8).I32(2);
    // The name string sits inside the vehicle's record, while the array is only referred to and
    // follows after the last vehicle.
    vehicles.String(8, "A").U8(1).I32(5).Ref(9);
    vehicles.Record(RecordType::ClassWithId).I32(7).I32(6).Null().U8(0).I32(-1).Null();
    vehicles.Record(RecordType::ArraySinglePrimitive).I32(9).I32(1).U8(8).I32(7);
    vehicles.End();
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    const std::vector<std::uint8_t>& tail = vehicles.Bytes();
    ASSERT_GT(bytes.size(), tail.size());
    EXPECT_TRUE(std::equal(tail.begin(), tail.end(), bytes.end() - tail.size()));
}

TEST(SaveFormat, OneVehicleInCapacityFourIsOneReferenceAndANullRunOfThree) {
    PlayerData data = WithVehicles({Vehicle("Roadster", true, 1500, std::nullopt)}, 4, 1);
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    // BinaryArray id 5, Single, rank 1, length 4, then MemberReference 6, ObjectNullMultiple256 3.
    EXPECT_TRUE(Contains(bytes, {0x07, 5, 0, 0, 0, 0x00, 1, 0, 0, 0, 4, 0, 0, 0}));
    // The pattern goes on into the vehicle's own record, 0x05 with id 6, so nothing can stand
    // between the null run and the vehicle.
    EXPECT_TRUE(Contains(bytes, {0x09, 6, 0, 0, 0, 0x0d, 3, 0x05, 6, 0, 0, 0}));
    EXPECT_EQ(DecodePlayerData(bytes), data);
}

TEST(SaveFormat, RunsOfFreeSlotsTakeTheRecordOfTheirLengthAtEachBoundary) {
    // One slot: ObjectNull; 2 to 255: ObjectNullMultiple256 with a count byte; 256 and more:
    // ObjectNullMultiple with a 32-bit count. After the storage's one MemberReference.
    struct Case {
        std::int32_t freeSlots;
        std::vector<std::uint8_t> record;
    };
    // The 32-bit counts are little-endian: 256 is 00 01 00 00. At 255 the one-byte count is full,
    // so that is the last run in the short record.
    const Case cases[] = {
        {1, {0x0a}},
        {2, {0x0d, 2}},
        {254, {0x0d, 254}},
        {255, {0x0d, 255}},
        {256, {0x0e, 0x00, 0x01, 0x00, 0x00}},
        {257, {0x0e, 0x01, 0x01, 0x00, 0x00}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.freeSlots);
        const PlayerData data =
            WithVehicles({Vehicle("Roadster", true, 1500, std::nullopt)}, 1 + c.freeSlots, 1);
        const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
        std::vector<std::uint8_t> slots = {0x09, 6, 0, 0, 0};
        slots.insert(slots.end(), c.record.begin(), c.record.end());
        slots.push_back(0x05);  // the vehicle's ClassWithMembersAndTypes record follows
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), slots.begin(), slots.end()), bytes.end());
        // The graph writer's form is the same, and both read back.
        EXPECT_EQ(bytes, nrbf::Write(PlayerDataToGraph(data)));
        EXPECT_EQ(DecodePlayerData(bytes), data);
    }
}

TEST(SaveFormat, EmptyListHasSizeZeroAndAStorageArrayOfLengthZero) {
    const nrbf::Graph graph = nrbf::Read(EncodePlayerData(PlayerData{}));
    // Ids 4 and 5 are the list and its storage, as in the layout test above.
    const auto& list = std::get<nrbf::ClassObject>(graph.Find(4)->body);
    EXPECT_EQ(std::get<nrbf::Primitive>(*list.Member("_size")).AsInt32(), 0);
    const auto& storage = std::get<nrbf::BinaryArray>(graph.Find(5)->body);
    EXPECT_EQ(storage.lengths, std::vector<std::int32_t>{0});
    EXPECT_TRUE(storage.elements.empty());
}

TEST(SaveFormat, VehicleWithoutNameIsWrittenAsObjectNullAndReadAsNone) {
    PlayerData data =
        WithVehicles({Vehicle(std::nullopt, true, 3, std::vector<std::int32_t>{1, 2})}, 1, 1);
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    const nrbf::Graph graph = nrbf::Read(bytes);
    const auto& vehicle = std::get<nrbf::ClassObject>(graph.Find(6)->body);
    // The null must show up in the file itself; decoding alone would not tell whether an empty
    // string had been written and dropped.
    EXPECT_TRUE(std::holds_alternative<nrbf::NullValue>(*vehicle.Member("vehicleName")));
    EXPECT_EQ(DecodePlayerData(bytes).vehicles.items.at(0)->vehicleName, std::nullopt);
}

TEST(SaveFormat, EqualNamesAndArraysAreWrittenOnceAndReferredToAfter) {
    // The equal values are separate copies in memory, so the encoder has to find them by comparing
    // contents.
    PlayerData data = WithVehicles({Vehicle("Twin", false, 1, std::vector<std::int32_t>{4, 4}),
                                    Vehicle("Twin", true, 2, std::vector<std::int32_t>{4, 4}),
                                    Vehicle("Solo", true, 3, std::vector<std::int32_t>{4})},
                                   4, 3);
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    const nrbf::Graph graph = nrbf::Read(bytes);
    const auto& first = std::get<nrbf::ClassObject>(graph.Find(6)->body);
    const auto& second = std::get<nrbf::ClassObject>(graph.Find(7)->body);
    // Equal members mean equal references, so both vehicles point to one string, and likewise to
    // one array.
    EXPECT_EQ(*first.Member("vehicleName"), *second.Member("vehicleName"));
    EXPECT_EQ(*first.Member("specsBarValue"), *second.Member("specsBarValue"));
    // The second vehicle's name is a MemberReference to string 9, not a new string.
    EXPECT_TRUE(Contains(bytes, {0x01, 7, 0, 0, 0, 6, 0, 0, 0, 0x09, 9, 0, 0, 0}));
    EXPECT_EQ(DecodePlayerData(bytes), data);
}

TEST(SaveFormat, RecordsRoundTripWithEqualValues) {
    PlayerData extremes;
    // The two settings differ so that swapped members would be noticed.
    extremes.settingValues = {false, true};
    extremes.totalCoins = INT32_MIN;
    extremes.unlockedLevels = INT32_MAX;
    extremes.rateUs = true;
    std::vector<std::optional<VehicleData>> many;
    // Prices run from -100 to 1993, and the 300 names all differ so that no string is shared.
    for (int i = 0; i < 300; ++i) {
        many.push_back(Vehicle("Car " + std::to_string(i), i % 2 == 0, i * 7 - 100,
                               std::vector<std::int32_t>{i, -i}));
    }
    const std::vector<std::pair<const char*, PlayerData>> cases = {
        {"new record", PlayerData{}},
        {"extremes", extremes},
        {"capacity beyond size, kept",
         WithVehicles({Vehicle("x", false, 0, std::nullopt)}, 300, 17)},
        {"empty list with capacity", WithVehicles({}, 8, 5)},
        {"no name, no array, empty array, empty name",
         WithVehicles({Vehicle(std::nullopt, false, 1, std::nullopt),
                       Vehicle("", true, 2, std::vector<std::int32_t>{})},
                      2, 9)},
        {"non-ASCII names", WithVehicles({Vehicle("M\xc3\xbchle", false, 1, std::nullopt),
                                          Vehicle("\xf0\x9f\x9a\x97", false, 2, std::nullopt)},
                                         4, 2)},
        {"many vehicles", WithVehicles(many, 512, 300)},
    };
    for (const auto& [name, data] : cases) {
        SCOPED_TRACE(name);
        const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
        const PlayerData back = DecodePlayerData(bytes);
        EXPECT_EQ(back, data);
        // A file read and written back is the same file, storage array length included.
        EXPECT_EQ(EncodePlayerData(back), bytes);
        // The direct path and the graph path agree both ways.
        EXPECT_EQ(nrbf::Write(PlayerDataToGraph(data)), bytes);
        EXPECT_EQ(GraphToPlayerData(nrbf::Read(bytes)), data);
        std::unique_ptr<save_format::Schema> other;
        PlayerData direct;
        // Called on its own, because DecodePlayerData would fall back to the graph path and hide a
        // refusal by the direct one.
        EXPECT_TRUE(save_format::ReadCanonical(
            bytes, save_format::SchemaFor(GameLibraryName(), other), direct));
        EXPECT_EQ(direct, data);
    }
}

TEST(SaveFormat, NamesAtEveryLengthPrefixBoundaryRoundTrip) {
    // The length prefix takes one more byte at each power of 128.
    const std::vector<std::pair<std::size_t, std::vector<std::uint8_t>>> cases = {
        {127, {0x7f}},
        {128, {0x80, 0x01}},
        {16383, {0xff, 0x7f}},
        {16384, {0x80, 0x80, 0x01}},
        {2097151, {0xff, 0xff, 0x7f}},
        {2097152, {0x80, 0x80, 0x80, 0x01}},
    };
    for (const auto& [length, prefix] : cases) {
        SCOPED_TRACE(length);
        const PlayerData data =
            WithVehicles({Vehicle(std::string(length, 'n'), true, 1, std::nullopt)}, 1, 1);
        const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
        std::vector<std::uint8_t> prefixed = prefix;
        // Three characters of the name after the prefix tie the match to this name's length and
        // not to some other number.
        prefixed.insert(prefixed.end(), 3, 'n');
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), prefixed.begin(), prefixed.end()),
                  bytes.end());
        EXPECT_EQ(nrbf::Write(PlayerDataToGraph(data)), bytes);
        EXPECT_EQ(DecodePlayerData(bytes), data);
        EXPECT_EQ(GraphToPlayerData(nrbf::Read(bytes)), data);
    }
}

TEST(SaveFormat, SharedNamesAndArraysCannotDecodeToMoreThanTheRecordLimit) {
    // Every vehicle holds its own copy of a shared name or array: 17 MB from about 100 KB.
    constexpr int kVehicles = 170;
    // 170 copies of 100000 bytes are 17000000, just over the limit of 16777216. The array case
    // comes to the same, with 25000 values of four bytes.
    const std::vector<std::pair<const char*, VehicleData>> cases = {
        {"shared name", Vehicle(std::string(100'000, 'n'), false, 1, std::nullopt)},
        {"shared array", Vehicle("car", false, 1, std::vector<std::int32_t>(25'000, 7))},
    };
    for (const auto& [name, vehicle] : cases) {
        SCOPED_TRACE(name);
        // Equal values are written once, so the file holds the large name or array a single time
        // and refers to it from the other vehicles.
        const std::vector<std::uint8_t> bytes = EncodePlayerData(
            WithVehicles(std::vector<std::optional<VehicleData>>(kVehicles, vehicle), 256, 1));
        // The file's own size is far below the limit, so the refusal has to come from counting
        // what it decodes to.
        ASSERT_LT(bytes.size(), 200'000u);
        // Started after encoding, so the peak covers the decoders only.
        test_support::HeapWatch watch;
        try {
            DecodePlayerData(bytes);
            ADD_FAILURE() << "decoded";
        } catch (const SaveFormatError& error) {
            EXPECT_NE(std::string(error.what()).find("come to more than 16777216 bytes"),
                      std::string::npos)
                << error.what();
        }
        // The graph path has to keep the limit on its own.
        EXPECT_THROW(GraphToPlayerData(nrbf::Read(bytes)), SaveFormatError);
        // 20 MiB leaves little room above the 16 MiB limit for the copies and what reading needs
        // besides.
        EXPECT_LT(watch.PeakBytes(), std::size_t{20} << 20);
    }
}

TEST(SaveFormat, AListNamingOneVehicleManyTimesCannotDecodeToMoreThanTheRecordLimit) {
    // 300000 references to one vehicle: 1.5 MB of file, 300000 copies of the vehicle.
    nrbf::Graph graph =
        PlayerDataToGraph(WithVehicles({Vehicle("car", true, 1, std::nullopt)}, 1, 1));
    // Each reference takes five bytes, so the file stays near 1.5 MB. The characters of the name
    // come to only 900000 bytes over all copies, so the limit is passed only if the rest of each
    // vehicle is counted too.
    constexpr std::int32_t kCopies = 300'000;
    for (std::size_t i = 0; i < graph.Size(); ++i) {
        nrbf::Object& object = graph.At(i);
        if (auto* storage = std::get_if<nrbf::BinaryArray>(&object.body)) {
            storage->lengths[0] = kCopies;
            // Puts the one reference in each slot; length and elements grow together so that the
            // array stays consistent.
            storage->elements.resize(kCopies, storage->elements[0]);
        } else if (auto* list = std::get_if<nrbf::ClassObject>(&object.body);
                   list && list->info->name.starts_with(save_format::kListPrefix)) {
            const auto& names = list->info->memberNames;
            // _size is looked up by name and raised as well, because the decoder takes only that
            // many slots as vehicles.
            const auto at = std::find(names.begin(), names.end(), "_size") - names.begin();
            list->members[static_cast<std::size_t>(at)] = nrbf::Primitive::Int32(kCopies);
        }
    }
    const std::vector<std::uint8_t> bytes = nrbf::Write(graph);
    try {
        DecodePlayerData(bytes);
        ADD_FAILURE() << "decoded";
    } catch (const SaveFormatError& error) {
        EXPECT_NE(std::string(error.what()).find("come to more than 16777216 bytes"),
                  std::string::npos)
            << error.what();
    }
}

TEST(SaveFormat, RunningOutOfMemoryIsASaveFormatError) {
    std::vector<std::optional<VehicleData>> many(
        300, Vehicle("Car", true, 1, std::vector<std::int32_t>{1, 2}));
    // Different names keep the strings from being shared, so the file carries 300 of them.
    for (int i = 0; i < 300; ++i) many[i]->vehicleName = "Car " + std::to_string(i);
    const std::vector<std::uint8_t> direct = EncodePlayerData(WithVehicles(many, 512, 1));
    // The direct path refuses this order, so the same data also runs out of memory on the graph
    // path.
    const std::vector<std::uint8_t> graphOnly = WithSettingsLast(direct);
    for (const std::vector<std::uint8_t>* bytes : {&direct, &graphOnly}) {
        // Two budgets make the memory run out at an earlier and at a later point of the decoding.
        for (std::size_t budget : {std::size_t{2048}, std::size_t{32768}}) {
            SCOPED_TRACE(budget);
            try {
                // The watch lives inside the try block, so it is gone before the handler builds
                // its strings.
                test_support::HeapWatch watch(budget);
                DecodePlayerData(*bytes);
                ADD_FAILURE() << "decoded within " << budget << " bytes";
            } catch (const SaveFormatError& error) {
                EXPECT_NE(std::string(error.what()).find("more memory than is available"),
                          std::string::npos)
                    << error.what();
            }
        }
    }
}

TEST(SaveFormat, FilesInAnotherRecordOrderAreReadByTheGraphPath) {
    PlayerData data = WithVehicles({Vehicle("a", true, 1, std::vector<std::int32_t>{1})}, 2, 1);
    // A value other than the default, so settings lost along with the move would show.
    data.settingValues.iseffectSoundOn = false;
    const std::vector<std::uint8_t> moved = WithSettingsLast(EncodePlayerData(data));
    std::unique_ptr<save_format::Schema> other;
    PlayerData direct;
    EXPECT_FALSE(save_format::ReadCanonical(moved, save_format::SchemaFor(GameLibraryName(), other),
                                            direct));
    // Decoding succeeds although the direct path has just refused the file, which shows the
    // fallback at work.
    EXPECT_EQ(DecodePlayerData(moved), data);
}

TEST(SaveFormat, DirectPathAcceptsOnlyWhatTheGraphPathReadsAlike) {
    // Damaged copies of a file: whenever the direct path takes one, the graph path must read
    // it too, to the same record.
    PlayerData data =
        WithVehicles({Vehicle("Twin", true, 1, std::vector<std::int32_t>{1, 2}), std::nullopt,
                      Vehicle("Twin", false, 2, std::vector<std::int32_t>{1, 2}),
                      Vehicle(std::nullopt, false, 3, std::nullopt)},
                     300, 4);
    // The record mixes shared names and arrays, a null entry, a null name and a run of 296 free
    // slots, so damage can hit many kinds of record.
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    std::unique_ptr<save_format::Schema> other;
    const save_format::Schema& schema = save_format::SchemaFor(GameLibraryName(), other);
    // A fixed seed gives the same damage in every run, so the round number in a failure is enough
    // to repeat it.
    std::mt19937 random(7);
    int taken = 0;
    for (int round = 0; round < 5000; ++round) {
        std::vector<std::uint8_t> damaged = bytes;
        // One, two or three bytes in turn; a byte may also be replaced by its own value.
        for (int i = 0; i <= round % 3; ++i)
            damaged[random() % damaged.size()] = static_cast<std::uint8_t>(random());
        PlayerData direct;
        // Refusing a damaged file is fine here; only a file that is taken has to agree.
        if (!save_format::ReadCanonical(damaged, schema, direct)) continue;
        ++taken;
        PlayerData general;
        ASSERT_NO_THROW(general = GraphToPlayerData(nrbf::Read(damaged))) << "round " << round;
        ASSERT_EQ(direct, general) << "round " << round;
    }
    // Guards against a direct path that refuses everything, for which the loop above would prove
    // nothing. Damage to a price, for instance, leaves the layout whole.
    EXPECT_GT(taken, 0);
}

TEST(SaveFormat, NullEntriesOfTheListAreReadAndWrittenWhereTheyStand) {
    // As the class library's serializer writes them: a run of nulls for the null entries, the
    // last run joined with the free slots; vehicle ids in order, a null entry taking none.
    struct Case {
        const char* name;
        PlayerData data;
        std::vector<std::uint8_t> storage;  // the storage array's slots, after its header
    };
    const auto slots = [](auto build) {
        StreamBytes s;
        build(s);
        return s.Bytes();
    };
    const std::vector<Case> cases = {
        {"entries between, and one at the end",
         WithVehicles({Vehicle("A", true, 1, std::vector<std::int32_t>{1}), std::nullopt,
                       std::nullopt, Vehicle("B", false, 2, std::nullopt), std::nullopt},
                      8, 5),
         slots([](StreamBytes& s) {
             // A, null, null, B, null in eight slots: vehicle 6, a run of two, vehicle 7, then the
             // last null entry and the three free slots as one run of four.
             s.Ref(6).Record(RecordType::ObjectNullMultiple256).U8(2).Ref(7);
             s.Record(RecordType::ObjectNullMultiple256).U8(4);
         })},
        {"the first entry",
         WithVehicles({std::nullopt, Vehicle("B", false, 2, std::nullopt)}, 4, 2),
         slots([](StreamBytes& s) {
             // A single null takes the record without a count. B is the first vehicle met and gets
             // id 6 though it is the second entry.
             s.Null().Ref(6).Record(RecordType::ObjectNullMultiple256).U8(2);
         })},
        {"only null entries, 300 of them",
         WithVehicles(std::vector<std::optional<VehicleData>>(300), 300, 300),
         slots([](StreamBytes& s) { s.Record(RecordType::ObjectNullMultiple).I32(300); })},
    };
    std::unique_ptr<save_format::Schema> other;
    const save_format::Schema& schema = save_format::SchemaFor(GameLibraryName(), other);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> bytes = EncodePlayerData(c.data);
        EXPECT_EQ(bytes, nrbf::Write(PlayerDataToGraph(c.data)));
        EXPECT_NE(std::search(bytes.begin(), bytes.end(), c.storage.begin(), c.storage.end()),
                  bytes.end());
        // Read back by the direct path, and by the graph path from another record order.
        PlayerData direct;
        EXPECT_TRUE(save_format::ReadCanonical(bytes, schema, direct));
        EXPECT_EQ(direct, c.data);
        EXPECT_EQ(DecodePlayerData(WithSettingsLast(bytes)), c.data);
        // Kept through a load and a save.
        EXPECT_EQ(EncodePlayerData(DecodePlayerData(bytes)), bytes);
    }
}

TEST(SaveFormat, ListWithMoreItemsThanCapacityGetsStorageForAll) {
    // Capacity 1 is less than the two items. The storage gets two slots, so the record read back
    // differs in capacity and the fields are compared one by one.
    PlayerData data = WithVehicles(
        {Vehicle("a", false, 0, std::nullopt), Vehicle("b", false, 0, std::nullopt)}, 1, 2);
    const PlayerData back = DecodePlayerData(EncodePlayerData(data));
    EXPECT_EQ(back.vehicles.capacity, 2);
    EXPECT_EQ(back.vehicles.items, data.vehicles.items);
}

TEST(SaveFormat, LibraryOfAnotherVersionIsRead) {
    const std::string library(GameLibraryName());
    // Keeps the simple name before the first comma and replaces the rest.
    std::string otherVersion = library.substr(0, library.find(',')) +
                               ", Version=9.8.7.6, Culture=neutral, PublicKeyToken=null";
    PlayerData data = WithVehicles({Vehicle("v", true, 1, std::nullopt)}, 1, 1);
    data.unlockedLevels = 4;
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data, otherVersion);
    // Makes sure the other version is in the bytes, so the decoding below is not of an ordinary
    // file.
    EXPECT_TRUE(Contains(bytes, {'9', '.', '8', '.', '7', '.', '6'}));
    EXPECT_EQ(DecodePlayerData(bytes), data);
}

// Takes the graph of a small record, lets a case change it, writes it, and expects the decoder
// to refuse it naming the object's record and offset.
struct BrokenCase {
    const char* name;
    // Works on the graph as read from the encoder's file, where the id constants below hold.
    std::function<void(nrbf::Graph&)> damage;
    const char* message;
    std::int32_t objectAtFault;  // id after the writer's renumbering
};

// Class infos are held by shared pointer, so a change in place could reach other objects. This
// gives the object a copy of its own and returns it for editing.
std::shared_ptr<nrbf::ClassInfo> CopyInfo(nrbf::Object& object) {
    auto& instance = std::get<nrbf::ClassObject>(object.body);
    auto copy = std::make_shared<nrbf::ClassInfo>(*instance.info);
    instance.info = copy;
    return copy;
}

// Object ids of a written record with one vehicle (the writer numbers in first-met order).
constexpr std::int32_t kRoot = 1, kList = 4, kStorage = 5, kVehicle = 6, kName = 7, kSpecs = 8;

nrbf::Object& ById(nrbf::Graph& graph, std::int32_t id) {
    return *graph.Find(id);
}

TEST(SaveFormat, RefusesGraphsThatAreNotAPlayerDataNamingTheRecordAndOffset) {
    const std::vector<BrokenCase> cases = {
        {"root of another class", [](nrbf::Graph& g) { CopyInfo(ById(g, kRoot))->name = "Player"; },
         "the root is an object of class 'Player', not a PlayerData", kRoot},
        {"root from another library",
         [](nrbf::Graph& g) {
             g.libraries.emplace(77, "Other.Game, Version=1.0.0.0");
             CopyInfo(ById(g, kRoot))->libraryId = 77;
         },
         "the root is a PlayerData from another library than library '", kRoot},
        {"root is a string", [](nrbf::Graph& g) { g.rootId = kName; },
         "the root is a string, not a PlayerData", 1},
        {"missing member",
         [](nrbf::Graph& g) { CopyInfo(ById(g, kRoot))->memberNames[4] = "rated"; },
         "class 'PlayerData' has no member 'rateUs'", kRoot},
        {"Int32 member of another type",
         [](nrbf::Graph& g) {
             // Type and value change together, so that the stream stays well formed and it is the
             // record decoder that refuses it.
             auto info = CopyInfo(ById(g, kRoot));
             info->memberTypes[1].primitiveType = nrbf::PrimitiveType::Boolean;
             std::get<nrbf::ClassObject>(ById(g, kRoot).body).members[1] =
                 nrbf::Primitive::Boolean(true);
         },
         "member 'totalCoins' is not an Int32", kRoot},
        {"null settings",
         [](nrbf::Graph& g) {
             std::get<nrbf::ClassObject>(ById(g, kRoot).body).members[0] = nrbf::NullValue{};
         },
         "member 'settingValues' is null", kRoot},
        {"settings of another class",
         [](nrbf::Graph& g) {
             // The vehicle is now met first through the root's first member, so the writer numbers
             // it 3 and not 6.
             std::get<nrbf::ClassObject>(ById(g, kRoot).body).members[0] =
                 nrbf::Reference{kVehicle};
         },
         "member 'settingValues' is an object of class 'VehicleData', not a SettingScript", 3},
        {"list of another element type",
         [](nrbf::Graph& g) {
             CopyInfo(ById(g, kList))->name =
                 "System.Collections.Generic.List`1[[Wheel, Other.Library]]";
         },
         "not a system list of VehicleData", kList},
        {"size beyond the storage",
         [](nrbf::Graph& g) {
             std::get<nrbf::ClassObject>(ById(g, kList).body).members[1] =
                 nrbf::Primitive::Int32(2);
         },
         "the list's _size 2 does not fit its storage of 1 slots", kList},
        {"negative size",
         [](nrbf::Graph& g) {
             std::get<nrbf::ClassObject>(ById(g, kList).body).members[1] =
                 nrbf::Primitive::Int32(-1);
         },
         "the list's _size -1 does not fit", kList},
        {"storage of another shape",
         [](nrbf::Graph& g) {
             std::get<nrbf::BinaryArray>(ById(g, kStorage).body).elementType.className = "Car";
         },
         "not a one-dimensional array of VehicleData", kStorage},
        {"primitive slot within the size",
         [](nrbf::Graph& g) {
             std::get<nrbf::BinaryArray>(ById(g, kStorage).body).elements[0] =
                 nrbf::Primitive::Int32(7);
         },
         "slot 0 of the vehicle list holds a primitive value", kStorage},
        {"slot refers back to the root",
         [](nrbf::Graph& g) {
             // The slot makes a cycle. The object at fault is then the root, so the error names
             // the root's record and not the storage.
             std::get<nrbf::BinaryArray>(ById(g, kStorage).body).elements[0] =
                 nrbf::Reference{kRoot};
         },
         "vehicle 0 is an object of class 'PlayerData', not a VehicleData", kRoot},
        {"name that is an array",
         [](nrbf::Graph& g) {
             // With the name string no longer referred to, the array is the first object met in
             // the vehicle and takes id 7.
             std::get<nrbf::ClassObject>(ById(g, kVehicle).body).members[0] =
                 nrbf::Reference{kSpecs};
         },
         "vehicleName is an array of Int32, not a string", 7},
        {"array of another element type",
         [](nrbf::Graph& g) {
             auto& array = std::get<nrbf::PrimitiveArray>(ById(g, kSpecs).body);
             array.elementType = nrbf::PrimitiveType::Int64;
             for (auto& value : array.values) value = nrbf::Primitive::Int64(1);
         },
         "specsBarValue is an array of Int64, not an array of Int32", kSpecs},
    };
    PlayerData data = WithVehicles({Vehicle("n", false, 1, std::vector<std::int32_t>{1})}, 1, 1);
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Read afresh for each case, so that the damage of one does not carry over to the next.
        nrbf::Graph graph = nrbf::Read(EncodePlayerData(data));
        c.damage(graph);
        const std::vector<std::uint8_t> bytes = nrbf::Write(graph);
        // The file is read back to learn where each object landed, since ids and offsets are
        // settled only when it is written.
        const nrbf::Graph written = nrbf::Read(bytes);
        const nrbf::Object* atFault = written.Find(c.objectAtFault);
        ASSERT_NE(atFault, nullptr);
        try {
            DecodePlayerData(bytes);
            ADD_FAILURE() << "decoded without error";
        } catch (const SaveFormatError& error) {
            const std::string what = error.what();
            EXPECT_NE(what.find(c.message), std::string::npos) << what;
            const std::string where = " in " + nrbf::RecordTypeName(atFault->recordType) +
                                      " record at offset " + std::to_string(atFault->offset);
            EXPECT_TRUE(what.ends_with(where)) << what << "\nexpected to end with" << where;
            // The offset is also given as a value, which must agree with the text.
            EXPECT_EQ(error.Offset(), atFault->offset);
        }
    }
}

TEST(SaveFormat, CutOrDamagedFilesGiveSaveFormatErrorOnly) {
    PlayerData data = WithVehicles({Vehicle("a", true, 1, std::vector<std::int32_t>{1, 2}),
                                    Vehicle(std::nullopt, false, 2, std::nullopt)},
                                   4, 2);
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    // Each shorter length is tried, from 0 up to one byte less than the whole, so the loss of the
    // end record alone must be refused too.
    for (std::size_t length = 0; length < bytes.size(); ++length) {
        EXPECT_THROW(DecodePlayerData(std::span(bytes.data(), length)), SaveFormatError) << length;
    }
    try {
        DecodePlayerData(std::span(bytes.data(), 100));
        FAIL();
    } catch (const SaveFormatError& error) {
        EXPECT_TRUE(
            std::string(error.what()).ends_with(" at offset " + std::to_string(*error.Offset())));
    }
}

}  // namespace
}  // namespace game
