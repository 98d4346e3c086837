/*
 * Checks the save tool from outside, running it as a child process and looking at its exit code,
 * its output and the files it leaves. The JSON parser is also called directly, where its limits
 * and heap use can be measured. kRecordJson and Record() describe the same record in two forms, so
 * a change to one needs the same change in the other.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/carfactory-save/SaveJson.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveFormat.h"
#include "tests/support/HeapWatch.h"
#include "tests/tools/RunProcess.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened gives an empty vector, so tests that compare contents before and
// after first put a real save in place.
std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void WriteText(const fs::path& path, const std::string& text) {
    // The temporary stream closes at the end of this statement, so the text is on file before a
    // tool run reads it.
    std::ofstream(path, std::ios::binary) << text;
}

// Puts the tool's path, a macro the build has to define, in front of the arguments. The call
// returns after the tool has ended, so its files can be examined at once.
test::ProcessResult Tool(const std::vector<std::string>& args, const std::string& input = {}) {
    std::vector<std::string> argv = {CARFACTORY_SAVE_TOOL};
    argv.insert(argv.end(), args.begin(), args.end());
    return test::RunProcess(argv, input);
}

// Compared with the dump as a whole string, so key order, indentation, the odd spellings and the
// final newline all count.
constexpr const char* kRecordJson = R"({
  "settingValues": {
    "isMusicSoundOn": false,
    "iseffectSoundOn": true
  },
  "totalCoins": -5,
  "unlockedLevels": 3,
  "vehicles": [
    {
      "vehicleName": "Roadster",
      "isVehiceUnlocked": true,
      "vehiclePrice": 1500,
      "specsBarValue": [
        3,
        -2147483648
      ]
    },
    null,
    {
      "vehicleName": null,
      "isVehiceUnlocked": false,
      "vehiclePrice": 0,
      "specsBarValue": null
    }
  ],
  "rateUs": true
}
)";

// The effect sound is not set here although the JSON shows it as true, so the tests rely on that
// being a new record's value. The empty VehicleData likewise stands for the last entry, with its
// null name and null specs.
game::PlayerData Record() {
    game::PlayerData data;
    data.settingValues.isMusicSoundOn = false;
    data.totalCoins = -5;
    data.unlockedLevels = 3;
    // A null entry among the vehicles, as the class library's lists may hold.
    data.vehicles.items = {
        game::VehicleData{"Roadster", true, 1500, std::vector<std::int32_t>{3, INT32_MIN}},
        std::nullopt, game::VehicleData{}};
    data.vehicles.capacity = 4;
    data.vehicles.version = 3;
    data.rateUs = true;
    return data;
}

class CarfactorySave : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "carfactory-save-tool-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(CarfactorySave, DumpPrintsTheRecordWithItsOwnFieldNames) {
    const fs::path save = folder_ / "save.txt";
    // Stops the test here if the save cannot be written, as the dump would then prove nothing.
    ASSERT_TRUE(game::WriteSaveFile(save, Record()));
    const test::ProcessResult result = Tool({"dump", save.string()});
    EXPECT_EQ(result.exitCode, 0) << result.err;
    EXPECT_EQ(result.out, kRecordJson);
}

TEST_F(CarfactorySave, WriteMakesTheFileThatDumpShows) {
    const fs::path json = folder_ / "record.json";
    const fs::path save = folder_ / "save.txt";
    WriteText(json, kRecordJson);
    const test::ProcessResult written = Tool({"write", json.string(), save.string()});
    ASSERT_EQ(written.exitCode, 0) << written.err;
    // The list gets the storage a list filled item by item has: 4 slots for 3 entries.
    EXPECT_EQ(game::ReadSaveFile(save).data, Record());
    EXPECT_EQ(Tool({"dump", save.string()}).out, kRecordJson);
    // Standard input works too, and missing fields keep a new record's values.
    const test::ProcessResult fromInput =
        Tool({"write", "-", save.string()}, R"({"unlockedLevels": 2})");
    ASSERT_EQ(fromInput.exitCode, 0) << fromInput.err;
    // The save still holds the full record from the first write. Comparing with a new record shows
    // that the second write replaces the old values and does not merge into them.
    game::PlayerData expected;
    expected.unlockedLevels = 2;
    EXPECT_EQ(game::ReadSaveFile(save).data, expected);
}

TEST_F(CarfactorySave, UnreadableSaveFilesExitWithCodeTwoAndAreLeftAlone) {
    const fs::path save = folder_ / "save.txt";
    std::vector<std::uint8_t> bytes = game::EncodePlayerData(Record());
    // Cuts a valid encoding short, so the file starts well and then breaks off. This needs an
    // encoding longer than 120 bytes; a shorter one would be padded with zeros instead.
    bytes.resize(120);
    std::ofstream(save, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), 120);
    const test::ProcessResult result = Tool({"dump", save.string()});
    EXPECT_EQ(result.exitCode, 2);
    EXPECT_TRUE(result.out.empty());
    EXPECT_NE(result.err.find(save.string()), std::string::npos) << result.err;
    EXPECT_NE(result.err.find("at offset "), std::string::npos) << result.err;
    EXPECT_EQ(ReadBytes(save), bytes);

    const test::ProcessResult missing = Tool({"dump", (folder_ / "none.txt").string()});
    EXPECT_EQ(missing.exitCode, 2);
    EXPECT_NE(missing.err.find("no such file"), std::string::npos) << missing.err;
}

TEST_F(CarfactorySave, UnreadableJsonExitsWithCodeTwoAndLeavesTheSaveFileUntouched) {
    const fs::path save = folder_ / "save.txt";
    ASSERT_TRUE(game::WriteSaveFile(save, Record()));
    const std::vector<std::uint8_t> before = ReadBytes(save);
    // Each input is paired with a part of the message it must cause. Messages give the path to the
    // bad value, counted from 0: vehicles[1].specsBarValue[1] is the second number of the second
    // vehicle. 2147483648 is one more than a 32-bit integer holds, and isVehicleUnlocked fails
    // because the field is spelled isVehiceUnlocked.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"{\"unlockedLevels\": ", "parse error"},
        {"[]", "the record: expected an object"},
        {R"({"unlockedLevel": 1})", "unlockedLevel: no such field"},
        {R"({"unlockedLevels": 2147483648})", "unlockedLevels: expected a 32-bit integer"},
        {R"({"unlockedLevels": 1.5})", "unlockedLevels: expected a 32-bit integer"},
        {R"({"rateUs": 1})", "rateUs: expected true or false"},
        {R"({"vehicles": [{"isVehicleUnlocked": true}]})",
         "vehicles[0].isVehicleUnlocked: no such field"},
        {R"({"vehicles": [{}, {"specsBarValue": [1, "2"]}]})",
         "vehicles[1].specsBarValue[1]: expected a 32-bit integer"},
        {R"({"vehicles": [{"vehicleName": 7}]})",
         "vehicles[0].vehicleName: expected a string or null"},
        {R"({"settingValues": {"isMusicSoundOn": null}})",
         "settingValues.isMusicSoundOn: expected true or false"},
        {std::string(100, '['), "the JSON: nested deeper than a record (4 levels)"},
    };
    const fs::path json = folder_ / "record.json";
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        WriteText(json, text);
        const test::ProcessResult result = Tool({"write", json.string(), save.string()});
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find(json.string()), std::string::npos) << result.err;
        EXPECT_NE(result.err.find(message), std::string::npos) << result.err;
        // The same save serves every case, so it is compared after each one to show which input
        // disturbed it.
        EXPECT_EQ(ReadBytes(save), before);
    }
    const test::ProcessResult noJson =
        Tool({"write", (folder_ / "none.json").string(), save.string()});
    EXPECT_EQ(noJson.exitCode, 2);
    EXPECT_EQ(ReadBytes(save), before);
}

TEST(RecordJson, TheParserRefusesAtTheExactEdgesOfItsLimits) {
    // In order: nesting depth, array elements, object members and bytes of text, as the messages
    // below show.
    const carfactory_save::JsonLimits limits{3, 4, 3, 6};
    // Turns the outcome into text so that one table can hold both kinds of case. Any exception
    // other than JsonRecordError escapes and fails the test.
    const auto refusal = [&](const std::string& text) -> std::string {
        try {
            carfactory_save::ParseRecordJson(text, limits);
            return "accepted";
        } catch (const carfactory_save::JsonRecordError& error) {
            return error.what();
        }
    };
    struct Case {
        const char* text;
        const char* outcome;
    };
    // Cases sit at a limit or just past it. The first nests object, array, object, which is 3
    // levels and accepted; putting 1 in an array of its own makes a fourth. Members are counted
    // over the whole text, so a, b and c reach the limit of 3 although they lie in two objects.
    const Case cases[] = {
        {R"({"a": [{"b": 1}]})", "accepted"},
        {R"({"a": [{"b": [1]}]})", "nested deeper than a record (3 levels)"},
        {"[[[]]]", "accepted"},
        {"[[[[]]]]", "nested deeper than a record (3 levels)"},
        {"[1, 2, [3]]", "accepted"},  // 4 elements, the inner array's among them
        {"[1, 2, [3, 4]]", "more array elements than a record holds (4)"},
        {"[1, 2, 3, 4, 5]", "more array elements than a record holds (4)"},
        {R"({"a": 1, "b": {"c": 2}})", "accepted"},
        {R"({"a": 1, "b": {"c": 2, "d": 3}})", "more object members than a record holds (3)"},
        {R"({"abc": "def"})", "accepted"},  // keys count as text too
        {R"({"abc": "defg"})", "more text than a record holds (6 bytes)"},
        {R"(["abcdef"])", "accepted"},
        {R"(["abcdefg"])", "more text than a record holds (6 bytes)"},
    };
    for (const Case& c : cases) {
        EXPECT_NE(refusal(c.text).find(c.outcome), std::string::npos)
            << c.text << ": " << refusal(c.text);
    }
    // A record as the tool writes it fits the default limits.
    EXPECT_NO_THROW(
        carfactory_save::JsonToPlayerData(carfactory_save::ParseRecordJson(kRecordJson)));
}

// Runs the parser in this process because HeapWatch sees only the allocations made here, not those
// of a child.
TEST(RecordJson, MemoryStaysInProportionToWhatARecordHoldsWhateverTheText) {
    // 60 MB of '[' once took 4.4 GB; 16 MB of array elements, a quarter of what the tool reads,
    // about 0.5 GB. Each is refused as it passes what a record may hold.
    struct Case {
        const char* name;
        std::string text;
        const char* refusal;
        // Serves both as the budget for the watch and as the bound checked afterwards.
        std::size_t peak;
    };
    std::string elements = R"({"vehicles": [{"specsBarValue": [)";
    // With the closing 1 this makes 8,000,001 elements in about 16 MB of text.
    for (int i = 0; i < 8'000'000; ++i) elements += "1,";
    elements += "1]}]}";
    // The texts exist before the watch begins, so they are not counted against the peak. A parser
    // that copied the 60 MB text would break its 1 MiB budget.
    const Case cases[] = {
        {"60 MB of '['", std::string(60'000'000, '['), "nested deeper", std::size_t{1} << 20},
        {"8 million array elements", std::move(elements), "more array elements",
         std::size_t{64} << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string what = "accepted";
        std::size_t peak = 0;
        {
            // Past the budget the heap says no, as a machine that has run out would.
            test_support::HeapWatch watch(c.peak);
            try {
                carfactory_save::ParseRecordJson(c.text);
            } catch (const carfactory_save::JsonRecordError& error) {
                what = error.what();
            } catch (const std::bad_alloc&) {
                what = "ran out of memory";
            } catch (const nlohmann::json::exception& error) {
                what = error.what();
            }
            // Copied out before the watch ends, so that the checks below can allocate freely,
            // outside the budget.
            peak = watch.PeakBytes();
        }
        EXPECT_NE(what.find(c.refusal), std::string::npos) << what;
        EXPECT_LE(peak, c.peak);
    }
}

TEST_F(CarfactorySave, InputsThatAreNotFilesOrHoldControlBytesAreRefusedInOnePrintableLine) {
    // A class name with a terminal escape in it: the error shows it escaped.
    std::vector<std::uint8_t> bytes = {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff,
                                       1, 0, 0, 0, 0, 0,    0,    0};
    const std::string name = "\x1b[2Jx";
    // The length byte counts the raw name, 5 bytes with the escape character as one.
    bytes.insert(bytes.end(), {4, 1, 0, 0, 0, static_cast<std::uint8_t>(name.size())});
    bytes.insert(bytes.end(), name.begin(), name.end());
    bytes.insert(bytes.end(), {0, 0, 0, 0, 11});
    const fs::path save = folder_ / "save.txt";
    std::ofstream(save, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const test::ProcessResult escaped = Tool({"dump", save.string()});
    EXPECT_EQ(escaped.exitCode, 2);
    // The error must hold the escape spelled out as a backslash and x1b, and the raw byte must
    // appear nowhere in it.
    EXPECT_NE(escaped.err.find("\\x1b[2Jx"), std::string::npos) << escaped.err;
    EXPECT_EQ(escaped.err.find('\x1b'), std::string::npos) << escaped.err;

    // Nothing ever writes to this pipe, so a tool that opened it in the ordinary blocking way
    // would wait for good, and the test with it, as RunProcess sets no time limit. /dev/zero is
    // the opposite case, input that never ends.
    const std::string fifo = (folder_ / "pipe").string();
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"write", "/dev/zero", (folder_ / "out.txt").string()},
          std::vector<std::string>{"write", fifo, (folder_ / "out.txt").string()},
          std::vector<std::string>{"dump", fifo}, std::vector<std::string>{"dump", "/dev/zero"}}) {
        SCOPED_TRACE(args[0] + " " + args[1]);
        const test::ProcessResult result = Tool(args);
        EXPECT_EQ(result.exitCode, 2);
        EXPECT_NE(result.err.find("not a regular file"), std::string::npos) << result.err;
        // A refused input must not leave even an empty output file behind.
        EXPECT_FALSE(fs::exists(folder_ / "out.txt"));
    }
}

// Covers no command, a command without its file and an unknown command. Asking for help is not a
// mistake and exits with 0.
TEST_F(CarfactorySave, CommandLineMistakesExitWithCodeTwo) {
    EXPECT_EQ(Tool({}).exitCode, 2);
    EXPECT_EQ(Tool({"dump"}).exitCode, 2);
    EXPECT_EQ(Tool({"load", "x"}).exitCode, 2);
    EXPECT_EQ(Tool({"--help"}).exitCode, 0);
}

TEST_F(CarfactorySave, AFailedWriteExitsWithCodeOne) {
    const fs::path json = folder_ / "record.json";
    // An empty object is a valid record with every field left at its default, so the missing
    // folder is what makes this run fail. That gives 1, where bad input gives 2.
    WriteText(json, "{}");
    const fs::path save = folder_ / "no-such-folder" / "save.txt";
    const test::ProcessResult result = Tool({"write", json.string(), save.string()});
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_NE(result.err.find(save.string()), std::string::npos) << result.err;
}

}  // namespace
