#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

/// The system calls an atomic write makes. Tests put a recording or failing one in place of the
/// system's to check the order of the steps; each does what the system call of its name does.
class FileCalls {
public:
    virtual ~FileCalls() = default;
    /// mkostemp with O_CLOEXEC.
    virtual int CreateTemporary(char* pattern);
    virtual long Write(int fd, const void* data, std::size_t size);
    /// fsync, of a file or of a folder.
    virtual int Flush(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Link(const char* from, const char* to);
    virtual int Unlink(const char* path);
    /// Opens a folder for flushing.
    virtual int OpenFolder(const char* path);

    /// The system's own calls.
    static FileCalls& System();
};

/// What an atomic write did.
enum class FileWriteStatus { Written, AlreadyExists, Failed };

/// Result of an atomic write; `error` names the file and the failing step.
struct FileWriteResult {
    FileWriteStatus status = FileWriteStatus::Failed;
    std::string error;
    explicit operator bool() const { return status == FileWriteStatus::Written; }
};

/// Writes `bytes` to `path` so that a crash at any moment leaves the old content or the new,
/// never a mix: a temporary file in the same folder is written, flushed to disk and renamed
/// over `path` (or, with `replace` false, linked to it only when no file is there, as one
/// atomic step), then the folder is flushed. A crashed write may leave its hidden temporary
/// file behind.
/// With `replace` false, an existing regular file (or a link to one) is left as it is and no
/// temporary file is written; anything else at the path (a folder, a link to nothing, a pipe)
/// fails naming what it is.
FileWriteResult WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, bool replace = true,
                                    FileCalls& calls = FileCalls::System());
FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    bool replace = true, FileCalls& calls = FileCalls::System());

/// What ReadWholeFile found.
enum class FileReadStatus { Read, Missing, Failed };

/// Reads a whole regular file of at most `limit` bytes into `bytes`; on failure `error` says
/// why (without the path). A pipe, device or folder at the path fails at once, without waiting
/// for a writer; so does a link to nothing.
FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t limit,
                             std::vector<std::uint8_t>& bytes, std::string& error);

/// Result of KeepCopyBeside: the copy's path, or the error.
struct FileCopyResult {
    std::optional<std::filesystem::path> copy;
    std::string error;
};

/// How much KeepCopyBeside keeps beside one file, all copies together.
struct CopyLimits {
    /// Copies of distinct contents.
    int maxCopies = 10;
    /// Bytes of all copies, the new one included; also the largest file copied.
    std::size_t maxTotalBytes = std::size_t{256} << 20;
};

/// Keeps a copy of a file beside it as "<name>.<suffix>" (or "<name>.<suffix>.2" and up when
/// earlier copies exist), never overwriting one; the file itself is untouched. A copy of the
/// same bytes kept earlier serves again (its path is returned, nothing is written), so a file
/// met at every start is kept once. Past `limits` no copy is made, and the error says why.
FileCopyResult KeepCopyBeside(const std::filesystem::path& path, const std::string& suffix,
                              const CopyLimits& limits = {});

/// Removes the temporary files that writes of `path` left behind when they were killed, once
/// they are older than `minimumAgeSeconds` (younger ones may belong to a write under way in
/// another process). Returns how many were removed.
int RemoveStaleTemporaryFiles(const std::filesystem::path& path, int minimumAgeSeconds = 60);

/// "'<path>'", as error lines quote paths.
std::string QuotedPath(const std::filesystem::path& path);

}  // namespace engine
