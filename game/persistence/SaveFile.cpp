/*
 * Joins the save format to the file calls and turns their outcomes into statuses the game can
 * switch on. Reading goes through ReadWholeFile and then DecodeSaveBytes, which also serves bytes
 * that never came from disk; there a SaveFormatError becomes Unreadable. Both writes encode the
 * whole record in memory and hand it to WriteFileAtomically, differing in whether an existing file
 * may be replaced.
 */
#include "game/persistence/SaveFile.h"

#include <vector>

#include "engine/files/AtomicFile.h"
#include "game/persistence/SaveFormat.h"

namespace game {

namespace {

using engine::QuotedPath;

SaveCreateResult FromWrite(engine::FileWriteResult written) {
    switch (written.status) {
        case engine::FileWriteStatus::Written:
            return {SaveCreateStatus::Created, {}};
        case engine::FileWriteStatus::AlreadyExists:
            return {SaveCreateStatus::AlreadyExists, {}};
        case engine::FileWriteStatus::Failed:
            break;
    }
    return {SaveCreateStatus::Failed, std::move(written.error)};
}

}  // namespace

SaveReadResult ReadSaveFile(const std::filesystem::path& path) {
    SaveReadResult result;
    std::vector<std::uint8_t> bytes;
    std::string error;
    switch (engine::ReadWholeFile(path, kMaxSaveFileBytes, bytes, error)) {
        case engine::FileReadStatus::Missing:
            result.status = SaveReadStatus::Missing;
            return result;
        case engine::FileReadStatus::Failed:
            result.status = SaveReadStatus::Unreadable;
            result.error = QuotedPath(path) + ": " + error;
            return result;
        case engine::FileReadStatus::Read:
            break;
    }
    // An empty file also arrives here, since reading it succeeded; whether its content is a save
    // is for the decoder to say.
    return DecodeSaveBytes(path, bytes);
}

SaveReadResult DecodeSaveBytes(const std::filesystem::path& path,
                               std::span<const std::uint8_t> bytes) {
    SaveReadResult result;
    try {
        // Status is set after the assignment: if decoding throws, `data` is still a new record and
        // the handler sets Unreadable. Just SaveFormatError is caught here, so the decoder has to
        // report bad content as that type.
        result.data = DecodePlayerData(bytes);
        result.status = SaveReadStatus::Loaded;
    } catch (const SaveFormatError& formatError) {
        result.status = SaveReadStatus::Unreadable;
        result.error = QuotedPath(path) + ": " + formatError.what();
    }
    return result;
}

SaveWriteResult WriteSaveFile(const std::filesystem::path& path, const PlayerData& data,
                              engine::FileCalls& calls) {
    // The `true` lets the write replace an existing file; CreateSaveFile passes `false`, so there
    // an existing file comes back as AlreadyExists.
    engine::FileWriteResult written =
        engine::WriteFileAtomically(path, EncodePlayerData(data), true, calls);
    if (!written) return {false, std::move(written.error)};
    return {};
}

SaveCreateResult CreateSaveFile(const std::filesystem::path& path, const PlayerData& data,
                                engine::FileCalls& calls) {
    // The game creates its save once at every start: the moment to clear what killed writes
    // left behind.
    engine::RemoveStaleTemporaryFiles(path);
    return FromWrite(engine::WriteFileAtomically(path, EncodePlayerData(data), false, calls));
}

SaveCopyResult KeepCopyOfSaveFile(const std::filesystem::path& path) {
    engine::FileCopyResult kept = engine::KeepCopyBeside(path, "unreadable");
    return {std::move(kept.copy), std::move(kept.error)};
}

}  // namespace game
