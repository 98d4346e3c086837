#include "engine/storage/StoredSettings.h"

#include <sys/stat.h>

#include <cstdint>
#include <filesystem>
#include <limits>
#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/files/AtomicFile.h"
#include "engine/files/BackgroundWriter.h"
#include "engine/scene/Runtime.h"

namespace engine {

StoredSettings::StoredSettings(std::string path, BackgroundWriter* writer)
    : path_(std::move(path)), writer_(writer) {}

void StoredSettings::EnsureLoaded() {
    if (loaded_) return;
    loaded_ = true;
    // Read once a run: the moment to clear what killed writes left behind, as the save does.
    RemoveStaleTemporaryFiles(path_);
    // Settings are a few dozen keys; anything near this size is not a settings file.
    constexpr std::size_t kLimit = std::size_t{1} << 20;
    std::vector<std::uint8_t> bytes;
    std::string error;
    // Reading tells a missing file from one that cannot be read; asking the file system first
    // would throw on a link loop or a folder that cannot be searched.
    const FileReadStatus status = ReadWholeFile(path_, kLimit, bytes, error);
    if (status == FileReadStatus::Missing) return;
    if (status == FileReadStatus::Read) {
        try {
            const nlohmann::json doc = nlohmann::json::parse(bytes.begin(), bytes.end());
            if (!doc.is_object()) throw std::runtime_error("the top level is not an object");
            std::map<std::string, int, std::less<>> read;
            for (const auto& [key, value] : doc.items()) {
                // Unsigned values beyond the signed range are refused too, not wrapped.
                const bool fits =
                    value.is_number_integer() &&
                    (value.is_number_unsigned()
                         ? value.get<std::uint64_t>() <=
                               static_cast<std::uint64_t>(std::numeric_limits<int>::max())
                         : value.get<std::int64_t>() >= std::numeric_limits<int>::min() &&
                               value.get<std::int64_t>() <= std::numeric_limits<int>::max());
                if (!fits) {
                    throw std::runtime_error("the value of \"" + key +
                                             "\" is not an integer from -2147483648 to 2147483647");
                }
                read[key] = value.get<int>();
            }
            values_ = std::move(read);
            ++version_;
            return;
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    struct stat entry {};
    if (::lstat(path_.c_str(), &entry) == 0 && S_ISDIR(entry.st_mode)) {
        // Nothing can be written over a folder, and there is nothing in it to keep: said once,
        // and no write is tried (each would fail the same way).
        kept_ = false;
        Log::Error("stored settings " + QuotedPath(path_) +
                   " is a folder, not a file: the settings are kept only until the game ends");
        return;
    }
    const FileCopyResult copy = KeepCopyBeside(path_, "unreadable");
    Log::Error("stored settings " + path_ + " cannot be read (" + error + "); using defaults" +
               (copy.copy ? ", the file is kept as " + copy.copy->string()
                          : ", no copy kept: " + copy.error));
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) {
    EnsureLoaded();
    auto it = values_.find(key);
    return it == values_.end() ? defaultValue : it->second;
}

int StoredSettings::GetValid(std::string_view key, int defaultValue, bool (*valid)(int),
                             const char* expected) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end() || valid(it->second))
        return it == values_.end() ? defaultValue : it->second;
    if (reported_.find(key) == reported_.end()) {
        reported_.emplace(key);
        Log::Error("stored setting \"" + std::string(key) + "\" holds " +
                   std::to_string(it->second) + ", not " + expected + "; using " +
                   std::to_string(defaultValue));
    }
    return defaultValue;
}

void StoredSettings::SetInt(std::string_view key, int value) {
    EnsureLoaded();
    auto it = values_.find(key);
    if (it == values_.end()) {
        values_.emplace(std::string(key), value);
    } else {
        if (it->second == value) return;
        it->second = value;
    }
    if (auto r = reported_.find(key); r != reported_.end()) reported_.erase(r);
    ++version_;
    dirty_ = true;
}

bool StoredSettings::HasKey(std::string_view key) {
    EnsureLoaded();
    return values_.find(key) != values_.end();
}

void StoredSettings::Save() {
    WriteChanges();
    if (writer_ != nullptr && lastWrite_ != 0) writer_->WaitFor(lastWrite_);
}

void StoredSettings::WriteChanges() {
    if (!dirty_) return;
    if (!kept_) {
        dirty_ = false;
        return;
    }
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = value;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path_).parent_path(), ec);
    const std::string text = doc.dump(2) + "\n";
    if (writer_ != nullptr) {
        lastWrite_ = writer_->Write(path_, std::vector<std::uint8_t>(text.begin(), text.end()),
                                    "stored settings not written: ");
        dirty_ = false;
        return;
    }
    const FileWriteResult written = WriteFileAtomically(path_, text);
    if (written) {
        dirty_ = false;
    } else {
        Log::Error("stored settings not written: " + written.error);
    }
}

StoredSettings& Settings() {
    return Runtime::Current().Settings();
}

}  // namespace engine
