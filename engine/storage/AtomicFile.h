#pragma once

#include <string>
#include <string_view>

namespace engine {

/// Replaces `path` with `bytes` so that a crash at any moment leaves either the old or the new
/// content: writes a temporary file in the same folder, flushes it to disk, renames it over
/// `path`, then flushes the folder. Returns false and sets `error` when it could not.
bool WriteFileAtomically(const std::string& path, std::string_view bytes, std::string* error);

/// Reads a whole file; returns false and sets `error` when it cannot.
bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error);

/// Copies `path` to a free name beside it ("<path>.<suffix>", then "<path>.<suffix>-2", ...)
/// and returns that name, or an empty string when the copy failed.
std::string KeepCopyBeside(const std::string& path, const std::string& suffix);

}  // namespace engine
