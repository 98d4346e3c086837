#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "engine/files/AtomicFile.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// Largest file ReadSaveFile will read; a save file is a few kilobytes.
inline constexpr std::size_t kMaxSaveFileBytes = std::size_t{16} << 20;

/// What ReadSaveFile found.
enum class SaveReadStatus {
    /// `data` holds the record.
    Loaded,
    /// No file at the path.
    Missing,
    /// A file is there but cannot be read as a save; `error` says why. The file is untouched.
    Unreadable,
};

/// Result of ReadSaveFile; `data` is a new record owned by the caller.
struct SaveReadResult {
    SaveReadStatus status = SaveReadStatus::Missing;
    /// The record read; a new record unless status is Loaded.
    PlayerData data;
    /// For Unreadable: "<path>: <reason>", the reason naming the record and its offset when the
    /// content is at fault.
    std::string error;
};

/// Result of a write; `error` names the file and the failing step.
struct SaveWriteResult {
    bool ok = true;
    /// Empty when ok.
    std::string error;
    explicit operator bool() const { return ok; }
};

/// What CreateSaveFile did.
enum class SaveCreateStatus { Created, AlreadyExists, Failed };

/// Result of CreateSaveFile.
struct SaveCreateResult {
    SaveCreateStatus status = SaveCreateStatus::Failed;
    /// For Failed: the file and the step that failed.
    std::string error;
};

/// Result of KeepCopyOfSaveFile: the copy's path, or the error.
struct SaveCopyResult {
    /// The copy's path, when it was made.
    std::optional<std::filesystem::path> copy;
    /// Why not, otherwise.
    std::string error;
};

/// Reads and decodes the whole save file; runs on the main thread when a screen loads. Every
/// call returns a new record.
SaveReadResult ReadSaveFile(const std::filesystem::path& path);

/// Decodes the bytes of a save file read elsewhere (a write still on its way to `path`), as
/// ReadSaveFile decodes the file's: Loaded or Unreadable, the error naming `path`.
SaveReadResult DecodeSaveBytes(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes);

/// Replaces the save file with `data`, atomically: the bytes go to a temporary file in the same
/// folder, which is flushed to disk and renamed over the old file, and the folder is flushed.
/// A crash at any moment leaves either the old file or the new one, never a mix (a crashed
/// write may leave its temporary file behind).
SaveWriteResult WriteSaveFile(const std::filesystem::path& path, const PlayerData& data,
                              engine::FileCalls& calls = engine::FileCalls::System());

/// Writes `data` only when no file exists at `path`, as one atomic step (a file that appears
/// meanwhile is never overwritten); an existing file is not touched and nothing is written
/// beside it. A folder or a link to nothing at the path fails, saying so. Also removes the
/// temporary files that killed saves left behind. Used for the first save of a new player.
/// `calls` are the system calls the write makes (tests put failing ones in their place).
SaveCreateResult CreateSaveFile(const std::filesystem::path& path, const PlayerData& data,
                                engine::FileCalls& calls = engine::FileCalls::System());

/// Keeps a copy of a save file that could not be read, beside it as "<name>.unreadable" (or
/// "<name>.unreadable.2" and up when earlier copies exist), so that writing a fresh save does
/// not lose it. The file itself is untouched.
SaveCopyResult KeepCopyOfSaveFile(const std::filesystem::path& path);

}  // namespace game
