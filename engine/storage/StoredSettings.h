#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace engine {

class BackgroundWriter;

/// Integer values by key that outlive the process, kept in one JSON file in the data folder.
/// Loaded on first use. The runtime hands changes to the file at the end of the frame in which
/// they were made (WriteChanges), and when it ends; Save is the flush, on disk when it returns.
/// Writes go atomically through `writer` when there is one (its failures are reported by its
/// owner), else at once. A file that cannot be read gives the defaults, one error line, and is
/// kept beside as a copy (once for the same bytes). A folder in the file's place gives the
/// defaults and one error line, and the settings live only as long as the process.
class StoredSettings {
public:
    explicit StoredSettings(std::string path, BackgroundWriter* writer = nullptr);

    /// The value under `key`, or `defaultValue` when it was never written.
    int GetInt(std::string_view key, int defaultValue = 0);
    /// As GetInt, for a key whose values `valid` accepts: any other stored value reads as
    /// `defaultValue`, with one error line naming the key, the value and `expected` (once, until
    /// the key is written again). The stored value is left as it is.
    int GetValid(std::string_view key, int defaultValue, bool (*valid)(int), const char* expected);
    void SetInt(std::string_view key, int value);
    bool HasKey(std::string_view key);
    /// The flush: writes pending changes and returns once the file holds them (and every
    /// change handed over before), waiting for the writer when there is one.
    void Save();
    /// Hands pending changes to the writer without waiting for the disk (at once without a
    /// writer). The runtime calls it at the end of each frame with changes.
    void WriteChanges();
    /// True when changes wait for Save.
    bool Dirty() const { return dirty_; }
    /// Goes up each time a value changes (the file read counts as one): readers that follow a
    /// few keys compare it instead of reading them again every frame.
    std::uint64_t Version() const { return version_; }
    const std::string& Path() const { return path_; }
    /// Reads the file, once: the first read or write does it, or a caller that would rather
    /// pay for it now (the runtime, when it loads a scene).
    void EnsureLoaded();

private:

    std::string path_;
    BackgroundWriter* writer_ = nullptr;
    std::map<std::string, int, std::less<>> values_;
    std::set<std::string, std::less<>> reported_;  // keys whose bad value was logged
    std::uint64_t version_ = 0;
    bool loaded_ = false;
    bool dirty_ = false;
    bool kept_ = true;  // false: a folder is where the file should be, nothing is written
    std::uint64_t lastWrite_ = 0;  // the writer's ticket of the latest write handed to it
};

/// The current runtime's stored settings.
StoredSettings& Settings();

}  // namespace engine
