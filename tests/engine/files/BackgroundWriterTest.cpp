/*
 * Drives BackgroundWriter against real files in a temporary folder and checks what its callers and
 * the disk see at each stage of a write. GatedCalls stands between the writer and the system: it
 * stops a write before any byte reaches a file, so a test can queue more work while one write is
 * held. The gated tests queue a write, wait until it reaches the gate, queue or look at others,
 * open the gate, and wait for the writer before reading the files and recorded calls.
 */
#include "engine/files/BackgroundWriter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The system's calls, holding every write until the test opens the gate, and noting the
// bytes each temporary file was given and each rename.
class GatedCalls : public FileCalls {
public:
    // The arrival is announced before waiting, but the bytes are noted after the gate opens, so
    // written lists what went through and not what is held. The lock is dropped before the system
    // call.
    long Write(int fd, const void* data, std::size_t size) override {
        {
            std::unique_lock lock(mutex_);
            ++waiting_;
            arrived_.notify_all();
            open_.wait(lock, [this] { return gateOpen_; });
            written.emplace_back(static_cast<const char*>(data), size);
        }
        return FileCalls::Write(fd, data, size);
    }
    int Rename(const char* from, const char* to) override {
        {
            std::lock_guard lock(mutex_);
            renamed.push_back(fs::path(to).filename());
        }
        return FileCalls::Rename(from, to);
    }
    // waiting_ is not lowered again, so this waits for the first write to arrive and returns at
    // once afterwards.
    void WaitForAWrite() {
        std::unique_lock lock(mutex_);
        arrived_.wait(lock, [this] { return waiting_ > 0; });
    }
    // The gate stays open: later writes pass without stopping.
    void Open() {
        {
            std::lock_guard lock(mutex_);
            gateOpen_ = true;
        }
        open_.notify_all();
    }

    // Filled under the lock but read by tests without it, which works because they read after
    // Finish, when no write is running.
    std::vector<std::string> written;
    std::vector<std::string> renamed;

private:
    std::mutex mutex_;
    std::condition_variable arrived_;
    std::condition_variable open_;
    int waiting_ = 0;
    bool gateOpen_ = false;
};

class Writer : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "carfactory-writer-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    // Runs after the test body has ended and destroyed its writer, so no queued write can still
    // reach the folder.
    void TearDown() override { fs::remove_all(folder_); }

    fs::path folder_;
};

TEST_F(Writer, TheNewestBytesOfAPathWinAndReadersSeeThemBeforeTheDisk) {
    GatedCalls calls;
    const fs::path save = folder_ / "save.txt";
    const fs::path settings = folder_ / "settings.json";
    std::ofstream(save) << "old";
    // Declared after calls and so destroyed before it, because ending the writer still sends
    // queued writes through calls. Until Open, checks must not leave the test early: the
    // destructor would wait at the closed gate.
    BackgroundWriter writer(calls);
    EXPECT_FALSE(writer.Newest(save));

    writer.Write(save, Bytes("one"), "");
    calls.WaitForAWrite();  // "one" is being written: the next two wait behind it
    writer.Write(save, Bytes("two"), "");
    writer.Write(settings, Bytes("s"), "");
    writer.Write(save, Bytes("three"), "");  // takes the place of "two"
    EXPECT_EQ(writer.Newest(save), Bytes("three"));
    EXPECT_EQ(writer.Newest(settings), Bytes("s"));
    EXPECT_EQ(Read(save), "old");

    calls.Open();
    writer.Finish();
    EXPECT_FALSE(writer.Newest(save));
    EXPECT_EQ(Read(save), "three");
    EXPECT_EQ(Read(settings), "s");
    // In queue order, "two" never written: an older save never lands after a newer one.
    EXPECT_EQ(calls.written, (std::vector<std::string>{"one", "three", "s"}));
    // "three" took over the queue place of "two", ahead of "s", although it was queued after it.
    // Hence both renames of save.txt come first.
    EXPECT_EQ(calls.renamed, (std::vector<std::string>{"save.txt", "save.txt", "settings.json"}));
    EXPECT_FALSE(writer.HasFailures());
    // No temporary file is left behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()), 2);
}

TEST_F(Writer, ReadersSeeTheBytesOfTheWriteInFlightUntilTheFileHoldsThem) {
    GatedCalls calls;
    const fs::path save = folder_ / "save.txt";
    std::ofstream(save) << "old";
    BackgroundWriter writer(calls);
    writer.Write(save, Bytes("new"), "");
    calls.WaitForAWrite();  // taken off the queue, being written; nothing else waits
    EXPECT_EQ(writer.Newest(save), Bytes("new"));
    EXPECT_EQ(Read(save), "old");
    calls.Open();
    writer.Finish();
    // With the bytes on disk there is nothing newer to report, and a reader has to go to the file.
    EXPECT_FALSE(writer.Newest(save));
    EXPECT_EQ(Read(save), "new");
}

TEST_F(Writer, WaitingForATicketWaitsForItsWriteAndEveryEarlierOneOnly) {
    GatedCalls calls;
    BackgroundWriter writer(calls);
    EXPECT_EQ(writer.LastTicket(), 0u);
    writer.WaitFor(0);  // nothing to wait for
    const std::uint64_t first = writer.Write(folder_ / "a", Bytes("1"), "");
    calls.WaitForAWrite();
    const std::uint64_t second = writer.Write(folder_ / "b", Bytes("2"), "");
    // Takes the place of "b"'s waiting write: waiting for either ticket waits for it.
    const std::uint64_t third = writer.Write(folder_ / "b", Bytes("3"), "");
    EXPECT_LT(first, second);
    EXPECT_LT(second, third);
    EXPECT_EQ(writer.LastTicket(), third);
    // Another thread must open the gate, since the WaitFor below blocks this one while the gate is
    // shut.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        calls.Open();
    });
    // The bytes "2" are not written at all; the ticket counts as done once "3", which replaced
    // them, is in the file.
    writer.WaitFor(second);
    EXPECT_EQ(Read(folder_ / "a"), "1");
    EXPECT_EQ(Read(folder_ / "b"), "3");
    opener.join();
    writer.WaitFor(third);
}

TEST_F(Writer, AFailedWriteIsReportedWithItsPrefixAndTheFileItNames) {
    BackgroundWriter writer;
    // The missing parent folder makes this write fail, while the one queued after it must still
    // succeed.
    const fs::path nowhere = folder_ / "no-such-folder" / "save.txt";
    writer.Write(nowhere, Bytes("x"), "progress not saved: ");
    writer.Write(folder_ / "fine.txt", Bytes("y"), "settings not saved: ");
    writer.Finish();
    ASSERT_TRUE(writer.HasFailures());
    const std::vector<std::string> failures = writer.TakeFailures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].rfind("progress not saved: ", 0), 0u) << failures[0];
    EXPECT_NE(failures[0].find(nowhere.string()), std::string::npos) << failures[0];
    // Taking the failures also clears them, so each is reported once.
    EXPECT_FALSE(writer.HasFailures());
    EXPECT_TRUE(writer.TakeFailures().empty());
    EXPECT_EQ(Read(folder_ / "fine.txt"), "y");
}

TEST_F(Writer, EndingWritesEverythingStillQueued) {
    {
        BackgroundWriter writer;
        for (int i = 0; i < 20; ++i) {
            writer.Write(folder_ / ("f" + std::to_string(i % 4)), Bytes(std::to_string(i)), "");
        }
    }
    // Twenty writes go to four paths by i % 4, so the last ones for f0 to f3 are 16, 17, 18 and
    // 19.
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Read(folder_ / ("f" + std::to_string(i))), std::to_string(16 + i));
    }
}

TEST_F(Writer, WithNothingWrittenNoThreadIsNeeded) {
    BackgroundWriter writer;
    writer.Finish();  // returns at once
    EXPECT_FALSE(writer.HasFailures());
}

}  // namespace
}  // namespace engine
