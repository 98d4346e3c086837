#include "engine/files/AtomicFile.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace engine {
namespace {

namespace fs = std::filesystem;

// Passes every call on to the system and notes which step it was, naming the temporary file
// "temp" and the target "file".
class RecordingCalls : public FileCalls {
public:
    explicit RecordingCalls(fs::path target) : target_(std::move(target)) {}

    int CreateTemporary(char* pattern) override {
        const int fd = FileCalls::CreateTemporary(pattern);
        temporaryFd_ = fd;
        steps.push_back("create temp");
        return fd;
    }
    long Write(int fd, const void* data, std::size_t size) override {
        steps.push_back("write " + Name(fd));
        return FileCalls::Write(fd, data, size);
    }
    int Flush(int fd) override {
        steps.push_back("flush " + Name(fd));
        return FileCalls::Flush(fd);
    }
    int Close(int fd) override {
        steps.push_back("close " + Name(fd));
        // The number may come back for the folder.
        if (fd == temporaryFd_) temporaryFd_ = -1;
        return FileCalls::Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        steps.push_back("rename temp over " + Name(to));
        return FileCalls::Rename(from, to);
    }
    int Link(const char* from, const char* to) override {
        steps.push_back("link temp to " + Name(to));
        return FileCalls::Link(from, to);
    }
    int Unlink(const char* path) override {
        steps.push_back("unlink " + Name(path));
        return FileCalls::Unlink(path);
    }
    int OpenFolder(const char* path) override {
        folderFd_ = FileCalls::OpenFolder(path);
        steps.push_back("open folder");
        return folderFd_;
    }

    std::vector<std::string> steps;

private:
    std::string Name(int fd) const {
        return fd == temporaryFd_ ? "temp" : fd == folderFd_ ? "folder" : "fd?";
    }
    std::string Name(const char* path) const { return fs::path(path) == target_ ? "file" : "temp"; }

    fs::path target_;
    int temporaryFd_ = -1;
    int folderFd_ = -1;
};

class AtomicFile : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "carfactory-files-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
        path_ = folder_ / "save.txt";
    }
    void TearDown() override { fs::remove_all(folder_); }

    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path folder_;
    fs::path path_;
};

TEST_F(AtomicFile, WritesFlushesAndClosesBeforeTheRenameThenFlushesTheFolder) {
    // A rename before the flush could leave an empty file after a crash; a folder not flushed
    // after it could lose the rename.
    struct Case {
        const char* name;
        bool replace;
        bool fileBefore;
        std::vector<std::string> steps;
    };
    const std::vector<Case> cases = {
        {"replace",
         true,
         true,
         {"create temp", "write temp", "flush temp", "close temp", "rename temp over file",
          "open folder", "flush folder"}},
        {"create",
         false,
         false,
         {"create temp", "write temp", "flush temp", "close temp", "link temp to file",
          "unlink temp", "open folder", "flush folder"}},
        // A file is there already: nothing is written, not even a temporary file, so a folder
        // that cannot be written to does not fail the start of a game with a valid save.
        {"create over an existing file", false, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(path_);
        if (c.fileBefore) std::ofstream(path_) << "old";
        RecordingCalls calls(path_);
        const FileWriteResult written = WriteFileAtomically(path_, "new", c.replace, calls);
        EXPECT_EQ(written.status,
                  c.steps.empty() ? FileWriteStatus::AlreadyExists : FileWriteStatus::Written)
            << written.error;
        EXPECT_EQ(calls.steps, c.steps);
        EXPECT_EQ(Entries(), std::vector<std::string>{"save.txt"});
    }
}

TEST_F(AtomicFile, ReadingAPipeOrADeviceFailsAtOnce) {
    ASSERT_EQ(::mkfifo(path_.c_str(), 0600), 0);
    const std::vector<std::pair<fs::path, const char*>> cases = {
        {path_, "not a regular file"},
        {"/dev/zero", "not a regular file"},
        {folder_, "not a regular file (a folder)"},
    };
    for (const auto& [path, reason] : cases) {
        SCOPED_TRACE(path.string());
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_EQ(ReadWholeFile(path, 1024, bytes, error), FileReadStatus::Failed);
        EXPECT_EQ(error, reason);
    }
}

TEST_F(AtomicFile, OnlyTemporaryFilesOfThePathOlderThanTheAgeAreRemoved) {
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    struct Entry {
        const char* name;
        bool old;
        bool removed;
    };
    const std::vector<Entry> entries = {
        {".save.txt.tmp-a1B2c3", true, true},
        {".save.txt.tmp-fresh1", false, false},
        {".other.txt.tmp-a1B2c3", true, false},
        {".save.txt.tmp-longer1", true, false},
        {"save.txt", true, false},
    };
    for (const Entry& e : entries) {
        std::ofstream(folder_ / e.name) << "x";
        if (e.old) fs::last_write_time(folder_ / e.name, old);
    }
    EXPECT_EQ(RemoveStaleTemporaryFiles(path_, 60), 1);
    for (const Entry& e : entries) {
        EXPECT_EQ(fs::exists(folder_ / e.name), !e.removed) << e.name;
    }
}

TEST_F(AtomicFile, ACopyIsKeptOncePerContentAndTheCopiesAreBounded) {
    const auto keep = [&](const std::string& content, const CopyLimits& limits = {}) {
        std::ofstream(path_, std::ios::trunc) << content;
        return KeepCopyBeside(path_, "unreadable", limits);
    };
    const auto name = [](const FileCopyResult& r) {
        return r.copy ? r.copy->filename().string() : "no copy: " + r.error;
    };
    // Met again at every start, the same bytes are kept once.
    for (int start = 0; start < 4; ++start) EXPECT_EQ(name(keep("{ bad")), "save.txt.unreadable");
    EXPECT_EQ(name(keep("{ worse")), "save.txt.unreadable.2");
    EXPECT_EQ(name(keep("{ bad")), "save.txt.unreadable");
    EXPECT_EQ(name(keep("{ worse")), "save.txt.unreadable.2");
    // Same length, other bytes: a copy of its own.
    EXPECT_EQ(name(keep("{ bax")), "save.txt.unreadable.3");
    // A name freed by hand is taken again.
    fs::remove(folder_ / "save.txt.unreadable.2");
    EXPECT_EQ(name(keep("{ other")), "save.txt.unreadable.2");
    EXPECT_EQ(Entries(),
              (std::vector<std::string>{"save.txt", "save.txt.unreadable", "save.txt.unreadable.2",
                                        "save.txt.unreadable.3"}));

    // Past the limits nothing more is written, and the error says which limit; a content
    // already kept is still found.
    const FileCopyResult many = keep("{ fourth", CopyLimits{3, 1000});
    EXPECT_FALSE(many.copy);
    EXPECT_NE(many.error.find("3 copies of other contents are kept already"), std::string::npos)
        << many.error;
    const FileCopyResult large = keep(std::string(990, 'x'), CopyLimits{10, 1000});
    EXPECT_FALSE(large.copy);
    EXPECT_NE(large.error.find("come to 17 bytes"), std::string::npos) << large.error;
    EXPECT_EQ(name(keep("{ bad", CopyLimits{3, 10})), "save.txt.unreadable");
    EXPECT_EQ(Entries().size(), 4u);
    // A file larger than the whole allowance is not read at all.
    const FileCopyResult huge = keep(std::string(2000, 'x'), CopyLimits{10, 1000});
    EXPECT_FALSE(huge.copy);
    EXPECT_NE(huge.error.find("larger than 1000 bytes"), std::string::npos) << huge.error;
}

}  // namespace
}  // namespace engine
