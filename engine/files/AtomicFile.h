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
FileWriteResult WriteFileAtomically(const std::filesystem::path& path,
                                    std::span<const std::uint8_t> bytes, bool replace = true);
FileWriteResult WriteFileAtomically(const std::filesystem::path& path, std::string_view text,
                                    bool replace = true);

/// What ReadWholeFile found.
enum class FileReadStatus { Read, Missing, Failed };

/// Reads a whole regular file of at most `limit` bytes into `bytes`; on failure `error` says
/// why (without the path).
FileReadStatus ReadWholeFile(const std::filesystem::path& path, std::size_t limit,
                             std::vector<std::uint8_t>& bytes, std::string& error);

/// Result of KeepCopyBeside: the copy's path, or the error.
struct FileCopyResult {
    std::optional<std::filesystem::path> copy;
    std::string error;
};

/// Keeps a copy of a file beside it as "<name>.<suffix>" (or "<name>.<suffix>.2" and up when
/// earlier copies exist), never overwriting one; the file itself is untouched.
FileCopyResult KeepCopyBeside(const std::filesystem::path& path, const std::string& suffix);

/// "'<path>'", as error lines quote paths.
std::string QuotedPath(const std::filesystem::path& path);

}  // namespace engine
