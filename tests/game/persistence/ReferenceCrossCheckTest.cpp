// Cross-checks of the save format against the class library's own binary serializer, run
// under the C# runtime: it reads our files, we read its files, with equal values, and for the
// same record both write the same bytes. Skipped, with the reason, when mono is not installed.

#include <gtest/gtest.h>

#include <climits>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>

#include "engine/nrbf/Reader.h"
#include "engine/nrbf/Writer.h"
#include "game/persistence/CanonicalCodec.h"
#include "game/persistence/SaveFormat.h"
#include "tests/tools/nrbf-reference/ReferenceProgram.h"

namespace game {
namespace {

namespace nrbf = engine::nrbf;

// Full assembly name from the build definition. The reference program is built for it, the files
// that program writes are searched for it, and OtherVersionName parses its "Version=" part, so all
// of them follow one setting.
const std::string kLibraryName = CARFACTORY_GAME_LIBRARY_NAME;

// nullopt for the name or the specs stands for a null member, which the format keeps apart from an
// empty string or an empty array.
VehicleData Vehicle(std::optional<std::string> name, bool unlocked, std::int32_t price,
                    std::optional<std::vector<std::int32_t>> specs) {
    return VehicleData{std::move(name), unlocked, price, std::move(specs)};
}

// The records of NrbfReference.cs Build(), with the capacity and change counter its lists end
// up with (each case fills its list with Add, which grows an empty list to 4, then doubles).
PlayerData BuildCase(std::string_view name) {
    // Each branch sets only what differs from a new record, so "default" has nothing to do but
    // still needs its branch: without it the name would reach the failure at the end.
    PlayerData p;
    auto& list = p.vehicles;
    if (name == "default") {
    } else if (name == "no-vehicles") {
        p.settingValues.isMusicSoundOn = false;
        p.totalCoins = INT32_MAX;
        p.unlockedLevels = 7;
        p.rateUs = true;
    } else if (name == "empty-with-capacity") {
        list.capacity = 8;
        p.unlockedLevels = 2;
    } else if (name == "one-in-capacity-4") {
        // One Add takes the list to capacity 4 and change counter 1, leaving three free slots
        // after the entry.
        list.items = {Vehicle("Roadster", true, 1500, std::vector<std::int32_t>{3, 5, 2, 4})};
        list.capacity = 4;
        list.version = 1;
        p.unlockedLevels = 1;
    } else if (name == "many") {
        for (int i = 0; i < 100; ++i) {
            // Covers signs and extremes: prices run from -1000 for i = 0 through 0 for i = 4 to
            // 23750 for i = 99, and the last spec climbs from INT32_MIN without overflow.
            list.items.push_back(Vehicle("Car " + std::to_string(i), i % 3 == 0, i * 250 - 1000,
                                         std::vector<std::int32_t>{i, i + 1, -i, INT32_MIN + i}));
        }
        // A hundred Adds grow the storage 4, 8, 16, 32, 64, 128, which leaves 28 free slots, and
        // each Add counts once in the version.
        list.capacity = 128;
        list.version = 100;
        p.totalCoins = INT32_MIN;
        p.unlockedLevels = 6;
    } else if (name == "missing-parts") {
        list.items = {Vehicle(std::nullopt, false, 10, std::vector<std::int32_t>{1}),
                      Vehicle("Pickup", true, 20, std::nullopt),
                      Vehicle(std::nullopt, false, 0, std::nullopt),
                      Vehicle("Empty specs", false, 0, std::vector<std::int32_t>{})};
        list.capacity = 4;
        list.version = 4;
    } else if (name == "shared-string") {
        // The two "Twin" names are separate strings here, but the encoder writes equal names once,
        // which is the form a string shared by two objects takes in the reference's file.
        list.items = {Vehicle("Twin", false, 1, std::vector<std::int32_t>{1, 1}),
                      Vehicle("Twin", true, 2, std::vector<std::int32_t>{2, 2}),
                      Vehicle("Other", true, 3, std::vector<std::int32_t>{3, 3})};
        list.capacity = 4;
        list.version = 3;
    } else if (name == "shared-array") {
        list.items = {Vehicle("First", false, 1, std::vector<std::int32_t>{9, 8, 7}),
                      Vehicle("Second", false, 2, std::vector<std::int32_t>{9, 8, 7}),
                      Vehicle("Third", false, 3, std::vector<std::int32_t>{1})};
        list.capacity = 4;
        list.version = 3;
    } else if (name == "non-ascii") {
        // The names are UTF-8 written as escapes, with characters of two, three and four bytes,
        // and an empty name that must not turn into null.
        list.items = {Vehicle("M\xc3\xbchlenwagen", false, 1, std::nullopt),
                      Vehicle("\xe8\xbb\x8a", false, 2, std::nullopt),
                      Vehicle("\xf0\x9f\x9a\x97 Rennwagen", false, 3, std::nullopt),
                      Vehicle("", false, 4, std::nullopt)};
        list.capacity = 4;
        list.version = 4;
    } else if (name == "null-run-256") {
        // One entry in 300 slots leaves a run of 299 nulls, more than the 255 that a one-byte
        // count can hold, so the record with a 32-bit count is needed.
        list.items = {Vehicle("Lonely", false, 5, std::vector<std::int32_t>{5})};
        list.capacity = 300;
        list.version = 1;
    } else if (name == "null-run-255") {
        // The longest run the short null-run record holds.
        list.items = {Vehicle("Lonely", false, 5, std::vector<std::int32_t>{5})};
        list.capacity = 256;
        list.version = 1;
    } else if (name == "null-entries") {
        // Five entries grow the storage to 8. The null entry at index 4 stands right before the
        // three free slots, so the file joins them into one run of four nulls, and only the list's
        // size tells which of them is an entry.
        list.items = {Vehicle("Before", true, 1, std::vector<std::int32_t>{1}), std::nullopt,
                      std::nullopt, Vehicle("After", false, 2, std::nullopt), std::nullopt};
        list.capacity = 8;
        list.version = 5;
    } else if (name == "null-first") {
        list.items = {std::nullopt, Vehicle("Second", false, 3, std::vector<std::int32_t>{3})};
        list.capacity = 4;
        list.version = 2;
    } else if (name == "long-name") {
        // 20200 bytes need a three-byte length prefix, since two bytes reach only to 16383.
        list.items = {
            Vehicle(std::string(200, 'x') + std::string(20000, 'y'), false, 0, std::nullopt)};
        list.capacity = 4;
        list.version = 1;
    } else {
        ADD_FAILURE() << "unknown case " << name;
    }
    return p;
}

// The canonical text form of NrbfReference.cs Describe().
std::string Describe(const PlayerData& p) {
    auto flag = [](bool b) { return b ? "1" : "0"; };
    std::string text;
    text += std::string("isMusicSoundOn ") + flag(p.settingValues.isMusicSoundOn) + "\n";
    text += std::string("iseffectSoundOn ") + flag(p.settingValues.iseffectSoundOn) + "\n";
    text += "totalCoins " + std::to_string(p.totalCoins) + "\n";
    text += "unlockedLevels " + std::to_string(p.unlockedLevels) + "\n";
    text += std::string("rateUs ") + flag(p.rateUs) + "\n";
    // Capacity and version are part of the text, so two records with the same vehicles but
    // different free slots do not compare equal.
    text += "vehicles size " + std::to_string(p.vehicles.items.size()) + " capacity " +
            std::to_string(p.vehicles.capacity) + " version " + std::to_string(p.vehicles.version) +
            "\n";
    for (std::size_t i = 0; i < p.vehicles.items.size(); ++i) {
        if (!p.vehicles.items[i]) {
            text += "vehicle " + std::to_string(i) + " null\n";
            continue;
        }
        const VehicleData& v = *p.vehicles.items[i];
        text += "vehicle " + std::to_string(i) + " name ";
        if (v.vehicleName) {
            // Hex keeps the text plain ASCII and one line per vehicle whatever the name holds.
            // "Twin" becomes hex:5477696e, an empty name is a bare "hex:", and a missing one is
            // "null".
            text += "hex:";
            // unsigned char matters: as a signed char, the byte c3 would widen to a negative int
            // and print as ffffffc3.
            for (unsigned char c : *v.vehicleName) {
                char hex[3];
                std::snprintf(hex, sizeof hex, "%02x", c);
                text += hex;
            }
        } else {
            text += "null";
        }
        text += std::string(" unlocked ") + flag(v.isVehiceUnlocked) + " price " +
                std::to_string(v.vehiclePrice) + " specs ";
        if (v.specsBarValue) {
            text += "[";
            for (std::size_t k = 0; k < v.specsBarValue->size(); ++k) {
                if (k > 0) text += ",";
                text += std::to_string((*v.specsBarValue)[k]);
            }
            text += "]";
        } else {
            text += "null";
        }
        text += "\n";
    }
    return text;
}

std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The stream is closed when the function returns, so the bytes are in the file before the
// reference program is started on it.
void WriteBytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// The game library name with another version, for the version-binding cases.
std::string OtherVersionName() {
    const std::string marker = "Version=";
    std::string name = kLibraryName;
    const std::size_t at = name.find(marker);
    if (at == std::string::npos) return name;
    const std::size_t start = at + marker.size();
    const std::size_t end = name.find('.', start);
    const int major = std::stoi(name.substr(start, end - start));
    return name.replace(start, end - start, std::to_string(major + 1));
}

// Gives each test a compiled reference program and a folder of its own. Builds are shared by the
// tests of one process, folders are not.
class ReferenceCrossCheck : public ::testing::Test {
protected:
    // Builds the program for a library name on first use and returns it, or null with the reason
    // in whyNot. The result is kept for the life of the process.
    static const test::ReferenceProgram* Program(const std::string& libraryName,
                                                 std::string& whyNot) {
        static std::map<std::string, std::pair<std::optional<test::ReferenceProgram>, std::string>>
            built;
        auto it = built.find(libraryName);
        // A failed build is stored too, so a machine without mono tries once and each later test
        // skips with the same reason.
        if (it == built.end()) {
            std::string reason;
            auto program = test::ReferenceProgram::Build(NRBF_REFERENCE_SOURCE,
                                                         NRBF_REFERENCE_CACHE, libraryName, reason);
            it = built.emplace(libraryName, std::make_pair(std::move(program), reason)).first;
        }
        whyNot = it->second.second;
        // The pointer goes into a map entry; std::map does not move its entries, so building for a
        // second name leaves earlier pointers valid.
        return it->second.first ? &*it->second.first : nullptr;
    }

    void SetUp() override {
        std::string whyNot;
        program_ = Program(kLibraryName, whyNot);
        // Skipping returns from here before folder_ is set, and TearDown relies on that to know
        // there is nothing to remove.
        if (!program_) GTEST_SKIP() << "reference serializer unavailable: " << whyNot;
        // Parameterised test names hold a slash.
        std::string testName = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : testName) {
            if (c == '/') c = '_';
        }
        // Process id and test name together keep tests that run at the same time out of each
        // other's files.
        folder_ = std::filesystem::temp_directory_path() /
                  ("carfactory-crosscheck-" + std::to_string(::getpid()) + "-" + testName);
        std::filesystem::create_directories(folder_);
    }

    void TearDown() override {
        if (!folder_.empty()) std::filesystem::remove_all(folder_);
    }

    // Runs the reference program and expects success; returns its standard output.
    static std::string Reference(const test::ReferenceProgram& program,
                                 const std::vector<std::string>& args) {
        // EXPECT is used because the function returns a value. A failed run is reported with the
        // program's error output, and the test carries on with whatever it printed.
        test::ProcessResult result = program.Run(args);
        EXPECT_EQ(result.exitCode, 0) << result.err;
        return result.out;
    }

    const test::ReferenceProgram* program_ = nullptr;
    std::filesystem::path folder_;
};

TEST_F(ReferenceCrossCheck, ReferenceListRecordHasTheDocumentedNameAndMembers) {
    const std::filesystem::path file = folder_ / "default.bin";
    // The case has one vehicle in four slots, so the storage length of 4 checked below is the
    // capacity and not the size.
    Reference(*program_, {"write", "one-in-capacity-4", file.string()});
    const nrbf::Graph graph = nrbf::Read(ReadBytes(file));
    const nrbf::Object* root = graph.Find(graph.rootId);
    ASSERT_NE(root, nullptr);
    const auto& player = std::get<nrbf::ClassObject>(root->body);
    ASSERT_EQ(player.info->memberTypes.size(), 5u);
    const nrbf::MemberType& vehicles = player.info->memberTypes[3];
    // The full library name stands inside the generic argument, so the list's class name changes
    // with the library version.
    const std::string listName =
        "System.Collections.Generic.List`1[[VehicleData, " + kLibraryName + "]]";
    EXPECT_EQ(vehicles.binaryType, nrbf::BinaryType::SystemClass);
    EXPECT_EQ(vehicles.className, listName);
    const nrbf::Object* listObject =
        graph.Find(std::get<nrbf::Reference>(*player.Member("vehicles")).id);
    ASSERT_NE(listObject, nullptr);
    EXPECT_EQ(listObject->recordType, nrbf::RecordType::SystemClassWithMembersAndTypes);
    const auto& list = std::get<nrbf::ClassObject>(listObject->body);
    EXPECT_EQ(list.info->name, listName);
    EXPECT_EQ(list.info->memberNames, (std::vector<std::string>{"_items", "_size", "_version"}));
    EXPECT_EQ(list.info->memberTypes[0].binaryType, nrbf::BinaryType::Class);
    EXPECT_EQ(list.info->memberTypes[0].className, "VehicleData[]");
    const nrbf::Object* storage = graph.Find(std::get<nrbf::Reference>(*list.Member("_items")).id);
    ASSERT_NE(storage, nullptr);
    const auto& array = std::get<nrbf::BinaryArray>(storage->body);
    EXPECT_EQ(array.arrayType, nrbf::BinaryArrayType::Single);
    EXPECT_EQ(array.lengths, std::vector<std::int32_t>{4});
    EXPECT_EQ(array.elementType.className, "VehicleData");
    EXPECT_EQ(graph.libraries.at(array.elementType.libraryId), kLibraryName);
}

TEST_F(ReferenceCrossCheck, GraphsUsingMostRecordKindsReadAndWriteBothWays) {
    // Boxed primitives of every type, rectangular and jagged arrays, a value type written in
    // place with a negative id, a cycle, system classes, a run of 300 nulls.
    const std::filesystem::path theirs = folder_ / "generic.bin";
    Reference(*program_, {"write-generic", theirs.string()});
    const nrbf::Graph graph = nrbf::Read(ReadBytes(theirs));
    std::set<nrbf::RecordType> kinds;
    bool negativeId = false;
    for (const nrbf::Object& object : graph.Objects()) {
        kinds.insert(object.recordType);
        negativeId = negativeId || object.id < 0;
    }
    EXPECT_TRUE(negativeId);
    // Makes sure the generic file really holds these kinds; if the reference program stopped
    // writing one of them, the round trip below would pass without testing it.
    for (nrbf::RecordType kind :
         {nrbf::RecordType::ArraySingleObject, nrbf::RecordType::ArraySinglePrimitive,
          nrbf::RecordType::ArraySingleString, nrbf::RecordType::BinaryArray,
          nrbf::RecordType::BinaryObjectString, nrbf::RecordType::ClassWithId,
          nrbf::RecordType::ClassWithMembersAndTypes,
          nrbf::RecordType::SystemClassWithMembersAndTypes}) {
        EXPECT_TRUE(kinds.contains(kind)) << nrbf::RecordTypeName(kind);
    }
    // Our writer's form of the same graph (the value type becomes a referenced object) is
    // the same graph to the reference reader.
    const std::filesystem::path ours = folder_ / "ours.bin";
    WriteBytes(ours, nrbf::Write(graph));
    EXPECT_EQ(Reference(*program_, {"check-generic", ours.string()}), "same\n");
}

// The parameter is a case name that both BuildCase and the reference program must know.
class ReferenceCase : public ReferenceCrossCheck,
                      public ::testing::WithParamInterface<const char*> {};

// The cases where an object is met a second time before a new object gets its id.
bool NumbersIdsWithGaps(std::string_view name) {
    return name == "shared-string" || name == "shared-array";
}

TEST_P(ReferenceCase, BothSerializersReadEachOtherAndWriteTheSameBytes) {
    const std::string name = GetParam();
    const PlayerData record = BuildCase(name);
    // The C++ record is compared with the reference's own case as text before a file is written,
    // so a later mismatch points to a serializer and not to the data.
    const std::string expected = Describe(record);
    // The two case tables describe the same record.
    ASSERT_EQ(Reference(*program_, {"describe", name}), expected);

    const std::filesystem::path theirs = folder_ / "theirs.bin";
    Reference(*program_, {"write", name, theirs.string()});
    const std::vector<std::uint8_t> theirBytes = ReadBytes(theirs);
    EXPECT_EQ(Describe(DecodePlayerData(theirBytes)), expected) << "our reader on their file";
    // Their layout is the save format's own, so loads take the direct path.
    std::unique_ptr<save_format::Schema> other;
    PlayerData direct;
    EXPECT_TRUE(save_format::ReadCanonical(theirBytes, save_format::SchemaFor(kLibraryName, other),
                                           direct));
    // Compared as a value and not as text, so this check does not lean on Describe.
    EXPECT_EQ(direct, record);

    // Both write the same records in the same order; with the ids renumbered densely in
    // first-met order, their file is ours.
    const std::vector<std::uint8_t> ourBytes = EncodePlayerData(record);
    EXPECT_EQ(nrbf::Write(nrbf::Read(theirBytes)), ourBytes);
    if (NumbersIdsWithGaps(name)) {
        // The reference advances its id counter each time it meets an object again, so the
        // ids after a shared string or array skip a number; ours stay dense.
        EXPECT_NE(ourBytes, theirBytes);
    } else {
        EXPECT_EQ(ourBytes, theirBytes) << "our bytes differ from theirs";
    }

    const std::filesystem::path ours = folder_ / "ours.bin";
    WriteBytes(ours, ourBytes);
    EXPECT_EQ(Reference(*program_, {"dump", ours.string()}), expected)
        << "their reader on our file";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReferenceCase,
                         ::testing::Values("default", "no-vehicles", "empty-with-capacity",
                                           "one-in-capacity-4", "many", "missing-parts",
                                           "shared-string", "shared-array", "non-ascii",
                                           "null-run-255", "null-run-256", "null-entries",
                                           "null-first", "long-name"),
                         [](const auto& info) {
                             // GoogleTest takes only letters, digits and underscores in a
                             // parameter name, so "null-run-255" becomes "null_run_255".
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '-') c = '_';
                             }
                             return name;
                         });

TEST_F(ReferenceCrossCheck, LibraryRecordsOfAnotherVersionAreReadBothWays) {
    const std::string other = OtherVersionName();
    ASSERT_NE(other, kLibraryName);
    std::string whyNot;
    // A second build, whose classes live in an assembly of the other version. It is asserted and
    // not skipped, since SetUp has already shown that the program can be built here.
    const test::ReferenceProgram* otherProgram = Program(other, whyNot);
    ASSERT_NE(otherProgram, nullptr) << whyNot;
    const PlayerData record = BuildCase("missing-parts");

    // Their file names the other version; we read it.
    const std::filesystem::path theirs = folder_ / "theirs.bin";
    Reference(*otherProgram, {"write", "missing-parts", theirs.string()});
    const std::vector<std::uint8_t> theirBytes = ReadBytes(theirs);
    const std::string theirText(theirBytes.begin(), theirBytes.end());
    // Without this the test could pass on a file that names the configured version after all.
    ASSERT_NE(theirText.find(other), std::string::npos) << "their library record names " << other;
    EXPECT_EQ(DecodePlayerData(theirBytes), record);

    // Our file names the other version; the assembly of the configured version reads it.
    const std::filesystem::path ours = folder_ / "ours.bin";
    WriteBytes(ours, EncodePlayerData(record, other));
    EXPECT_EQ(Reference(*program_, {"dump", ours.string()}), Describe(record));
}

}  // namespace
}  // namespace game
