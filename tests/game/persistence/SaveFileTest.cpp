/*
 * Tests the functions that read, write, create and copy the save file against real files, since
 * the state of the disk matters here as much as the returned status. Each test works in a fresh
 * temporary folder, with a path in it that does not exist yet. It puts a file, or something else,
 * at that path, makes the calls, and then compares the result and often the folder's contents with
 * what is expected. The last test kills a saving process again and again to check that a complete
 * save is found whatever the moment.
 */
#include "game/persistence/SaveFile.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>

#include "game/persistence/SaveFormat.h"

namespace game {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Writes straight to the path, without the code under test, so a test can plant any content.
void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Equal arguments give equal records. Capacity matches the vehicle count because a smaller one
// would be raised on saving, and the loaded record would then differ from the saved one.
PlayerData Progress(std::int32_t levels, int vehicleCount) {
    PlayerData data;
    data.unlockedLevels = levels;
    for (int i = 0; i < vehicleCount; ++i) {
        data.vehicles.items.push_back(VehicleData{"Car " + std::to_string(i), i % 2 == 0, i,
                                                  std::vector<std::int32_t>{i, i, i}});
    }
    data.vehicles.capacity = vehicleCount;
    data.vehicles.version = vehicleCount;
    return data;
}

class SaveFile : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp fills in the X's in place and creates the folder, so pattern holds the real name
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "carfactory-save-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ / "io.carfactory.game.txt";
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Sorted because a folder is listed in no fixed order.
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    fs::path path_;
};

TEST_F(SaveFile, SaveThenLoadGivesANewRecordWithEqualValues) {
    const PlayerData saved = Progress(3, 2);
    ASSERT_TRUE(WriteSaveFile(path_, saved)) << "write failed";
    SaveReadResult loaded = ReadSaveFile(path_);
    ASSERT_EQ(loaded.status, SaveReadStatus::Loaded) << loaded.error;
    EXPECT_EQ(loaded.data, saved);
    // Changing the loaded record changes neither the file nor a later load.
    loaded.data.unlockedLevels = 99;
    EXPECT_EQ(ReadSaveFile(path_).data, saved);
    // A successful save leaves nothing but the save file.
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"io.carfactory.game.txt"});
}

TEST_F(SaveFile, SaveReplacesTheWholeFile) {
    // The first file is much longer than the second, so a save that wrote over it in place without
    // shortening it would leave old bytes at the end.
    ASSERT_TRUE(WriteSaveFile(path_, Progress(1, 50)));
    ASSERT_TRUE(WriteSaveFile(path_, Progress(2, 0)));
    EXPECT_EQ(ReadBytes(path_), EncodePlayerData(Progress(2, 0)));
}

TEST_F(SaveFile, ReadingWithoutAFileSaysMissing) {
    const SaveReadResult result = ReadSaveFile(path_);
    // A missing file is a state of its own with no error text, not a failed read.
    EXPECT_EQ(result.status, SaveReadStatus::Missing);
    EXPECT_TRUE(result.error.empty());
}

TEST_F(SaveFile, UnreadableFilesAreReportedWithTheFileAndReasonAndLeftAsTheyAre) {
    const std::vector<std::uint8_t> good = EncodePlayerData(Progress(2, 1));
    // make puts the obstacle at the path; reason is only a part of the expected message.
    struct Case {
        const char* name;
        std::function<void(const fs::path&)> make;
        const char* reason;
    };
    const std::vector<Case> cases = {
        {"empty file", [](const fs::path& p) { WriteBytes(p, {}); },
         "unexpected end of data where the header should start at offset 0"},
        {"cut short",
         [&](const fs::path& p) {
             // What the cut at 200 bytes hits depends on the length of the library name near the
             // start, so the reason asks for an offset without saying which.
             WriteBytes(p, std::vector<std::uint8_t>(good.begin(), good.begin() + 200));
         },
         "at offset "},
        {"text, not a save",
         [](const fs::path& p) {
             WriteBytes(p, {'{', '"', 'a', '"', '}'});
         },
         "does not start with a SerializedStreamHeader record"},
        {"root is not a PlayerData",
         [](const fs::path& p) {
             // A stream whose root is a string.
             WriteBytes(p, {0, 1, 0, 0, 0, 0xff, 0xff, 0xff, 0xff, 1, 0,   0, 0,
                            0, 0, 0, 0, 6, 1,    0,    0,    0,    1, 'x', 11});
         },
         "the root is a string, not a PlayerData in BinaryObjectString (6) record at offset 17"},
        {"larger than any save",
         [](const fs::path& p) {
             // Seeking to the limit and writing one byte gives a file of 16777217 bytes, one too
             // many, without writing the rest.
             std::ofstream out(p, std::ios::binary);
             out.seekp(static_cast<std::streamoff>(kMaxSaveFileBytes));
             out.put('\0');
         },
         "larger than 16777216 bytes"},
        {"a folder", [](const fs::path& p) { fs::create_directory(p); }, "not a regular file"},
        // Opening a pipe waits for a writer unless the reader takes care.
        {"a pipe", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); },
         "not a regular file"},
        {"a link to nothing",
         [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); },
         "a symbolic link to nothing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case left, be it a file, folder, pipe or link.
        fs::remove_all(path_);
        c.make(path_);
        // Only regular files are read back here: opening the pipe would block the test.
        const std::vector<std::uint8_t> before =
            fs::is_regular_file(path_) ? ReadBytes(path_) : std::vector<std::uint8_t>{};
        const SaveReadResult result = ReadSaveFile(path_);
        EXPECT_EQ(result.status, SaveReadStatus::Unreadable);
        EXPECT_TRUE(result.error.starts_with("'" + path_.string() + "': ")) << result.error;
        EXPECT_NE(result.error.find(c.reason), std::string::npos) << result.error;
        if (fs::is_regular_file(path_)) {
            EXPECT_EQ(ReadBytes(path_), before);
        }
    }
}

TEST_F(SaveFile, CreateWritesOnlyWhenNoFileExists) {
    const SaveCreateResult first = CreateSaveFile(path_, Progress(0, 0));
    EXPECT_EQ(first.status, SaveCreateStatus::Created) << first.error;
    // Another record, so that an overwrite would show in the load below.
    const SaveCreateResult second = CreateSaveFile(path_, Progress(5, 5));
    EXPECT_EQ(second.status, SaveCreateStatus::AlreadyExists) << second.error;
    EXPECT_EQ(ReadSaveFile(path_).data, Progress(0, 0));
    EXPECT_EQ(FolderEntries(), std::vector<std::string>{"io.carfactory.game.txt"});
}

TEST_F(SaveFile, CreateFailsNamingWhatIsInTheWayOfTheFile) {
    const std::vector<std::pair<const char*, std::function<void(const fs::path&)>>> cases = {
        {"a folder is in the way", [](const fs::path& p) { fs::create_directory(p); }},
        {"a symbolic link to nothing is in the way",
         [](const fs::path& p) { fs::create_symlink(p.string() + ".gone", p); }},
        {"not a regular file is in the way",
         [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0600), 0); }},
    };
    for (const auto& [reason, make] : cases) {
        SCOPED_TRACE(reason);
        fs::remove_all(path_);
        make(path_);
        const SaveCreateResult created = CreateSaveFile(path_, PlayerData{});
        EXPECT_EQ(created.status, SaveCreateStatus::Failed);
        // Compared in full here; the reason doubles as the name of the case.
        EXPECT_EQ(created.error, "'" + path_.string() + "': " + reason);
        // The obstacle is still there and no temporary file stands beside it.
        EXPECT_EQ(FolderEntries(), std::vector<std::string>{path_.filename()});
    }
}

TEST_F(SaveFile, WritesIntoAMissingFolderFailNamingTheFile) {
    const fs::path inMissing = folder_ / "no-such-folder" / "save.txt";
    const SaveWriteResult written = WriteSaveFile(inMissing, PlayerData{});
    EXPECT_FALSE(written.ok);
    EXPECT_NE(written.error.find(inMissing.string()), std::string::npos) << written.error;
    const SaveCreateResult created = CreateSaveFile(inMissing, PlayerData{});
    EXPECT_EQ(created.status, SaveCreateStatus::Failed);
}

TEST_F(SaveFile, CopiesOfUnreadableSavesNeverReplaceEarlierCopies) {
    WriteBytes(path_, {1, 2, 3});
    const SaveCopyResult first = KeepCopyOfSaveFile(path_);
    ASSERT_TRUE(first.copy) << first.error;
    EXPECT_EQ(first.copy->filename(), "io.carfactory.game.txt.unreadable");
    // The save gets new bytes before the second copy, so that an overwritten first copy would be
    // noticed.
    WriteBytes(path_, {4, 5});
    const SaveCopyResult second = KeepCopyOfSaveFile(path_);
    ASSERT_TRUE(second.copy) << second.error;
    EXPECT_EQ(second.copy->filename(), "io.carfactory.game.txt.unreadable.2");
    EXPECT_EQ(ReadBytes(*first.copy), (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(ReadBytes(*second.copy), (std::vector<std::uint8_t>{4, 5}));
    EXPECT_EQ(ReadBytes(path_), (std::vector<std::uint8_t>{4, 5}));
}

TEST_F(SaveFile, SavesKilledAtRandomMomentsAlwaysLeaveAFileThatLoads) {
    // A child saves two records of different sizes in turn, as fast as it can; the parent kills
    // it at a random moment, then loads. Whatever the moment, the file must be one of the two.
    const PlayerData small = Progress(1, 0);
    const PlayerData large = Progress(2, 300);
    // A file has to exist before the first round: with a delay near 0 the child may die before its
    // first save.
    ASSERT_TRUE(WriteSaveFile(path_, small));
    std::random_device seedSource;
    // The seed goes into the failure trace, since it differs from run to run.
    const unsigned seed = seedSource();
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> delayMicroseconds(0, 4000);
    int leftovers = 0;
    for (int round = 0; round < 50; ++round) {
        SCOPED_TRACE("seed " + std::to_string(seed) + ", round " + std::to_string(round));
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        // The child loops until it is killed and so never returns into the test framework or the
        // fixture's TearDown, which would delete the folder.
        if (child == 0) {
            for (int i = 0;; ++i) WriteSaveFile(path_, i % 2 == 0 ? large : small);
        }
        ::usleep(static_cast<useconds_t>(delayMicroseconds(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        // Once the wait returns the child is gone, so no write can still be under way during the
        // load.
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status));
        const SaveReadResult loaded = ReadSaveFile(path_);
        ASSERT_EQ(loaded.status, SaveReadStatus::Loaded) << loaded.error;
        ASSERT_TRUE(loaded.data == small || loaded.data == large);
        // A killed save may leave its temporary file; it must never be the save file itself.
        for (const std::string& name : FolderEntries()) {
            if (name != path_.filename()) {
                ++leftovers;
                // Removed so that the next round counts only its own leftover.
                fs::remove(folder_ / name);
            }
        }
    }
    // Reported, not checked: the number depends on timing.
    std::cout << "killed saves that left a temporary file behind: " << leftovers << " of 50\n";
}

}  // namespace
}  // namespace game
