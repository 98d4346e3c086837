#include "engine/files/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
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
    // Closing can report a write error the earlier calls did not, so it is checked.
    int Close() {
        int result = ::close(fd_);
        fd_ = -1;
        return result;
    }

private:
    int fd_;
};

bool WriteAll(int fd, std::span<const std::uint8_t> bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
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

}  // namespace

std::string QuotedPath(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
}

FileWriteResult WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, bool replace) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Same folder, so the rename cannot cross file systems; hidden, so tools listing the
    // folder skip a leftover of a crashed write.
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        return Failure(QuotedPath(path) + ": cannot create a temporary file in " +
                       QuotedPath(folder) + ": " + ErrnoText(error));
    }
    const std::string temporary(name.data());
    auto fail = [&](const std::string& step) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure(QuotedPath(path) + ": " + step + ": " + ErrnoText(error));
    };
    if (!WriteAll(file.Get(), bytes)) return fail("cannot write the temporary file");
    if (::fsync(file.Get()) != 0) return fail("cannot flush the temporary file");
    if (file.Close() != 0) return fail("cannot close the temporary file");

    if (replace) {
        if (::rename(temporary.c_str(), path.c_str()) != 0) {
            return fail("cannot rename the temporary file over it");
        }
    } else {
        // link() refuses an existing target, which makes create-if-absent one atomic step.
        if (::link(temporary.c_str(), path.c_str()) != 0) {
            if (errno == EEXIST) {
                ::unlink(temporary.c_str());
                return {FileWriteStatus::AlreadyExists, {}};
            }
            return fail("cannot link the temporary file to it");
        }
        ::unlink(temporary.c_str());
    }

    // Without flushing the folder, the rename itself may not survive a power loss.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0 || ::fsync(directory.Get()) != 0) {
        const int error = errno;
        return Failure(
            QuotedPath(path) +
            ": written, but the folder could not be flushed to disk: " + ErrnoText(error));
    }
    return {FileWriteStatus::Written, {}};
}

FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    bool replace) {
    return WriteFileAtomically(
        path, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()), replace);
}

FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t limit,
                             std::vector<std::uint8_t>& bytes, std::string& error) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) return FileReadStatus::Missing;
        error = "cannot open: " + ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = "cannot inspect: " + ErrnoText(errno);
        return FileReadStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return FileReadStatus::Failed;
    }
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

FileCopyResult KeepCopyBeside(const std::filesystem::path& path, const std::string& suffix) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // A copy is kept of files too damaged or too large to use, so the limit is a loose one.
    constexpr std::size_t kCopyLimit = std::size_t{256} << 20;
    switch (ReadWholeFile(path, kCopyLimit, bytes, error)) {
        case FileReadStatus::Missing:
            return {std::nullopt, QuotedPath(path) + ": no such file"};
        case FileReadStatus::Failed:
            return {std::nullopt, QuotedPath(path) + ": " + error};
        case FileReadStatus::Read:
            break;
    }
    constexpr int kMaxCopies = 100;
    for (int number = 1; number <= kMaxCopies; ++number) {
        std::filesystem::path copy = path;
        copy += "." + suffix + (number == 1 ? "" : "." + std::to_string(number));
        FileWriteResult written = WriteFileAtomically(copy, bytes, false);
        if (written.status == FileWriteStatus::Written) return {copy, {}};
        if (written.status == FileWriteStatus::Failed) return {std::nullopt, written.error};
    }
    return {std::nullopt,
            QuotedPath(path) + ": " + std::to_string(kMaxCopies) + " copies are kept already"};
}

}  // namespace engine
