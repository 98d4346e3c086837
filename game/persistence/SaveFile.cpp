#include "game/persistence/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "game/persistence/SaveFormat.h"

namespace game {

namespace {

std::string ErrnoText(int error) {
    return std::strerror(error);
}

std::string Quoted(const std::filesystem::path& path) {
    return "'" + path.string() + "'";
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

SaveCreateResult Failure(std::string message) {
    return {SaveCreateStatus::Failed, std::move(message)};
}

enum class OpenStatus { Opened, Missing, Failed };

// Opens and reads a whole regular file of at most `limit` bytes.
OpenStatus ReadWholeFile(const std::filesystem::path& path, std::size_t limit,
                         std::vector<std::uint8_t>& bytes, std::string& error) {
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.Get() < 0) {
        if (errno == ENOENT) return OpenStatus::Missing;
        error = "cannot open: " + ErrnoText(errno);
        return OpenStatus::Failed;
    }
    struct stat info {};
    if (::fstat(file.Get(), &info) != 0) {
        error = "cannot inspect: " + ErrnoText(errno);
        return OpenStatus::Failed;
    }
    if (!S_ISREG(info.st_mode)) {
        error = "not a regular file";
        return OpenStatus::Failed;
    }
    if (!ReadAll(file.Get(), limit, bytes)) {
        error = "cannot read: " + ErrnoText(errno);
        return OpenStatus::Failed;
    }
    if (bytes.size() > limit) {
        error = "larger than " + std::to_string(limit) + " bytes, which no save file is";
        return OpenStatus::Failed;
    }
    return OpenStatus::Opened;
}

}  // namespace

SaveCreateResult WriteFileAtomically(const std::filesystem::path& path,
                                     std::span<const std::uint8_t> bytes, bool replace) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // Same folder, so the rename cannot cross file systems; hidden, so tools listing saves
    // skip a leftover of a crashed write.
    std::string pattern = (folder / ("." + path.filename().string() + ".tmp-XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    FileDescriptor file(::mkostemp(name.data(), O_CLOEXEC));
    if (file.Get() < 0) {
        const int error = errno;
        return Failure(Quoted(path) + ": cannot create a temporary file in " + Quoted(folder) +
                       ": " + ErrnoText(error));
    }
    const std::string temporary(name.data());
    auto fail = [&](const std::string& step) {
        const int error = errno;
        ::unlink(temporary.c_str());
        return Failure(Quoted(path) + ": " + step + ": " + ErrnoText(error));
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
                return {SaveCreateStatus::AlreadyExists, {}};
            }
            return fail("cannot link the temporary file to it");
        }
        ::unlink(temporary.c_str());
    }

    // Without flushing the folder, the rename itself may not survive a power loss.
    FileDescriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.Get() < 0 || ::fsync(directory.Get()) != 0) {
        const int error = errno;
        return Failure(Quoted(path) + ": written, but the folder could not be flushed to disk: " +
                       ErrnoText(error));
    }
    return {SaveCreateStatus::Created, {}};
}

SaveReadResult ReadSaveFile(const std::filesystem::path& path) {
    SaveReadResult result;
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (ReadWholeFile(path, kMaxSaveFileBytes, bytes, error)) {
        case OpenStatus::Missing:
            result.status = SaveReadStatus::Missing;
            return result;
        case OpenStatus::Failed:
            result.status = SaveReadStatus::Unreadable;
            result.error = Quoted(path) + ": " + error;
            return result;
        case OpenStatus::Opened:
            break;
    }
    try {
        result.data = DecodePlayerData(bytes);
        result.status = SaveReadStatus::Loaded;
    } catch (const SaveFormatError& formatError) {
        result.status = SaveReadStatus::Unreadable;
        result.error = Quoted(path) + ": " + formatError.what();
    }
    return result;
}

SaveWriteResult WriteSaveFile(const std::filesystem::path& path, const PlayerData& data) {
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    SaveCreateResult written = WriteFileAtomically(path, bytes, true);
    if (written.status != SaveCreateStatus::Created) return {false, std::move(written.error)};
    return {};
}

SaveCreateResult CreateSaveFile(const std::filesystem::path& path, const PlayerData& data) {
    const std::vector<std::uint8_t> bytes = EncodePlayerData(data);
    return WriteFileAtomically(path, bytes, false);
}

SaveCopyResult KeepCopyOfSaveFile(const std::filesystem::path& path) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    // The copy may be of a file too large to load, so it gets a looser limit than a save.
    constexpr std::size_t kCopyLimit = std::size_t{256} << 20;
    switch (ReadWholeFile(path, kCopyLimit, bytes, error)) {
        case OpenStatus::Missing:
            return {std::nullopt, Quoted(path) + ": no such file"};
        case OpenStatus::Failed:
            return {std::nullopt, Quoted(path) + ": " + error};
        case OpenStatus::Opened:
            break;
    }
    constexpr int kMaxCopies = 100;
    for (int number = 1; number <= kMaxCopies; ++number) {
        std::filesystem::path copy = path;
        copy += number == 1 ? ".unreadable" : ".unreadable." + std::to_string(number);
        SaveCreateResult written = WriteFileAtomically(copy, bytes, false);
        if (written.status == SaveCreateStatus::Created) return {copy, {}};
        if (written.status == SaveCreateStatus::Failed) return {std::nullopt, written.error};
    }
    return {std::nullopt, Quoted(path) + ": " + std::to_string(kMaxCopies) +
                              " copies of unreadable saves are kept already"};
}

}  // namespace game
