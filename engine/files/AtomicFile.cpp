#include "engine/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

#include <cerrno>
#include <chrono>
#include <cstring>

namespace engine {
namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    int Get() const { return fd_; }
    // Hands the descriptor over, for a close whose result is checked: closing can report a
    // write error the earlier calls did not.
    int Release() {
        const int fd = fd_;
        fd_ = -1;
        return fd;
    }

private:
    int fd_;
};

bool WriteAll(FileCalls& calls, int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const long written = calls.Write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Reads at most `limit` + 1 bytes, so that a file over the limit is told apart.
bool ReadAll(int fd, std::size_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    std::uint8_t buffer[16384];
    while (bytes.size() <= limit) {
        ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (got == 0) break;
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    return true;
}

FileWriteResult Failure(std::string message) {
    return {FileWriteStatus::Failed, std::move(message)};
}

// What is at a path that is to be created only if absent: Written means nothing is there.
FileWriteResult ExistingEntry(const std::filesystem::path& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        if (S_ISREG(info.st_mode)) return {FileWriteStatus::AlreadyExists, {}};
        return Failure(QuotedPath(path) + ": " +
                       (S_ISDIR(info.st_mode) ? "a folder" : "not a regular file") +
                       " is in the way");
    }
    const int error = errno;
    if (error != ENOENT) {
        return Failure(QuotedPath(path) + ": cannot inspect: " + std::strerror(error));
    }
    if (::lstat(path.c_str(), &info) == 0) {
        return Failure(QuotedPath(path) + ": a symbolic link to nothing is in the way");
    }
    return {FileWriteStatus::Written, {}};
}

std::string TemporaryPrefix(const std::filesystem::path& path) {
    return "." + path.filename().string() + ".tmp-";
}

}  // namespace

int FileCalls::CreateTemporary(char* pattern) {
    return ::mkostemp(pattern, O_CLOEXEC);
}
long FileCalls::Write(int fd, const void* data, std::size_t size) {
    return ::write(fd, data, size);
}
int FileCalls::Flush(int fd) {
    return ::fsync(fd);
}
int FileCalls::Close(int fd) {
    return ::close(fd);
}
int FileCalls::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}
int FileCalls::Link(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
    // The browser's file system has no hard links. The page is the only one writing its data
    // folder, from one thread, so a look and a rename make the same one step.
    struct stat existing {};
    if (::lstat(to, &existing) == 0) {
        errno = EEXIST;
        return -1;
    }
    return ::rename(from, to);
#else
    return ::link(from, to);
#endif
}
int FileCalls::Unlink(const char* path) {
    return ::unlink(path);
}
int FileCalls::OpenFolder(const char* path) {
    return ::open(path, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
}
FileCalls& FileCalls::System() {
    static FileCalls calls;
    return calls;
}

std::string QuotedPath(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

FileWriteResult WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, bool replace,
                                    FileCalls& calls) {
    if (!replace) {
        // Looking first means a valid file in a folder that cannot be written to is found, not
        // reported as a failed write, and that nothing else in the way passes for a file.
        FileWriteResult existing = ExistingEntry(path);
        if (existing.status != FileWriteStatus::Written) return existing;
    }
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Same folder, so the rename cannot cross file systems; hidden, so tools listing the
    // folder skip a leftover of a crashed write.
    std::string pattern = (folder / (TemporaryPrefix(path) + "XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor file(calls.CreateTemporary(name.data()));
    if (file.Get() < 0) {
        const int error = errno;
        return Failure(QuotedPath(path) + ": cannot create a temporary file in " +
                       QuotedPath(folder) + ": " + ErrnoText(error));
    }
    const std::string temporary(name.data());
    auto fail = [&](const std::string& step) {
        const int error = errno;
        calls.Unlink(temporary.c_str());
        return Failure(QuotedPath(path) + ": " + step + ": " + ErrnoText(error));
    };
    if (!WriteAll(calls, file.Get(), bytes)) return fail("cannot write the temporary file");
    if (calls.Flush(file.Get()) != 0) return fail("cannot flush the temporary file");
    if (calls.Close(file.Release()) != 0) return fail("cannot close the temporary file");

    if (replace) {
        if (calls.Rename(temporary.c_str(), path.c_str()) != 0) {
            return fail("cannot rename the temporary file over it");
        }
    } else {
        // link() refuses an existing target, which makes create-if-absent one atomic step even
        // when a file appeared since the look above.
        if (calls.Link(temporary.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) {
                calls.Unlink(temporary.c_str());
                FileWriteResult existing = ExistingEntry(path);
                if (existing.status != FileWriteStatus::Written) return existing;
                return {FileWriteStatus::AlreadyExists, {}};
            }
            return fail("cannot link the temporary file to it");
        }
        calls.Unlink(temporary.c_str());
    }

    // Without flushing the folder, the rename itself may not survive a power loss.
    FileDescriptor directory(calls.OpenFolder(folder.c_str()));
    if (directory.Get() < 0 || calls.Flush(directory.Get()) != 0) {
        const int error = errno;
        return Failure(
            QuotedPath(path) +
            ": written, but the folder could not be flushed to disk: " + ErrnoText(error));
    }
#ifdef __EMSCRIPTEN__
    // The page keeps the data folder in the browser's storage: it copies it there now.
    EM_ASM({
        if (Module.carfactoryWritten) Module.carfactoryWritten();
    });
#endif
    return {FileWriteStatus::Written, {}};
}

FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    bool replace, FileCalls& calls) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), replace,
        calls);
}

FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t limit,
                             std::vector<std::uint8_t>& bytes, std::string& error) {
    // Opening a pipe for reading waits for a writer unless it does not block; the type check
    // below then refuses it.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (file.Get() < 0) {
        const int openError = errno;
        struct stat link {};
        if (openError == ENOENT && ::lstat(path.c_str(), &link) == 0) {
            error = "a symbolic link to nothing";
            return FileReadStatus::Failed;
        }
        if (openError == ENOENT) return FileReadStatus::Missing;
        error = "cannot open: " + ErrnoText(openError);
        return FileReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = "cannot inspect: " + ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? "not a regular file (a folder)" : "not a regular file";
        return FileReadStatus::Failed;
    }
    ::fcntl(file.Get(), F_SETFL, 0);
    if (!ReadAll(file.Get(), limit, bytes)) {
        error = "cannot read: " + ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    if (bytes.size() > limit) {
        error = "larger than " + std::to_string(limit) + " bytes";
        return FileReadStatus::Failed;
    }
    return FileReadStatus::Read;
}

int RemoveStaleTemporaryFiles(const std::filesystem::path& path, int minimumAgeSeconds) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    const std::string prefix = TemporaryPrefix(path);
    constexpr std::size_t kSuffixLength = 6;  // mkostemp's XXXXXX
    std::error_code ec;
    std::filesystem::directory_iterator entries(folder, ec);
    if (ec) return 0;
    const auto now = std::filesystem::file_time_type::clock::now();
    int removed = 0;
    for (auto it = entries; !ec && it != std::filesystem::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kSuffixLength || !name.starts_with(prefix)) continue;
        std::error_code entryError;
        if (!it->is_regular_file(entryError) || it->is_symlink(entryError)) continue;
        const auto written = it->last_write_time(entryError);
        if (entryError || now - written < std::chrono::seconds(minimumAgeSeconds)) continue;
        if (std::filesystem::remove(it->path(), entryError)) ++removed;
    }
    return removed;
}

FileCopyResult KeepCopyBeside(const std::filesystem::path& path, const std::string& suffix,
                              const CopyLimits& limits) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A copy is kept of files too damaged or too large to use, so the limit is a loose one.
    switch (ReadWholeFile(path, limits.maxTotalBytes, bytes, error)) {
        case FileReadStatus::Missing:
            return {std::nullopt, QuotedPath(path) + ": no such file"};
        case FileReadStatus::Failed:
            return {std::nullopt, QuotedPath(path) + ": " + error};
        case FileReadStatus::Read:
            break;
    }
    // The copies kept so far: one of the same bytes serves again; the others count against
    // the limits. The first free name takes a new copy.
    std::optional<std::filesystem::path> freeName;
    int kept = 0;
    std::size_t keptBytes = 0;
    constexpr int kNamesLooked = 100;  // copies under names beyond these are not the game's
    for (int number = 1; number <= kNamesLooked; ++number) {
        std::filesystem::path copy = path;
        copy += "." + suffix + (number == 1 ? "" : "." + std::to_string(number));
        struct stat info {};
        if (::lstat(copy.c_str(), &info) != 0) {
            if (!freeName) freeName = copy;
            continue;
        }
        ++kept;
        if (!S_ISREG(info.st_mode)) continue;
        keptBytes += static_cast<std::size_t>(info.st_size);
        if (static_cast<std::size_t>(info.st_size) != bytes.size()) continue;
        std::vector<std::uint8_t> earlier;
        std::string readError;
        if (ReadWholeFile(copy, bytes.size(), earlier, readError) == FileReadStatus::Read &&
            earlier == bytes) {
            return {copy, {}};
        }
    }
    if (!freeName || kept >= limits.maxCopies) {
        return {std::nullopt, QuotedPath(path) + ": " + std::to_string(kept) +
                                  " copies of other contents are kept already"};
    }
    if (keptBytes + bytes.size() > limits.maxTotalBytes) {
        return {std::nullopt, QuotedPath(path) + ": the copies kept already come to " +
                                  std::to_string(keptBytes) + " bytes, with this one more than " +
                                  std::to_string(limits.maxTotalBytes)};
    }
    FileWriteResult written = WriteFileAtomically(*freeName, bytes, false);
    if (written.status == FileWriteStatus::Written) return {*freeName, {}};
    if (written.status == FileWriteStatus::AlreadyExists) {
        // Made by another process since the look above; never overwritten.
        return {std::nullopt, QuotedPath(*freeName) + ": appeared meanwhile"};
    }
    return {std::nullopt, written.error};
}

}  // namespace engine
