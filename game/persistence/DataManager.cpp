#include "game/persistence/DataManager.h"

#include "engine/core/Log.h"
#include "engine/files/BackgroundWriter.h"
#include "engine/platform/Platform.h"
#include "engine/scene/Runtime.h"
#include "game/persistence/SaveFile.h"
#include "game/persistence/SaveFormat.h"

namespace game {

std::string DataManager::SavePathIn(const std::string& dataFolder) {
    return dataFolder + "/" + std::string(engine::Platform::PackageIdentifier()) + ".txt";
}

void DataManager::OnCreate() {
    path = SavePathIn(GetRuntime().GetPlatform().PersistentDataPath());
    if (!instance) {
        Owner().DontDestroyOnLoad();
        instance = this;
    } else if (instance.Get() != this) {
        Destroy(Owner());
    }
    // Also on a copy that is going away: the first manager already wrote the file, so this
    // finds it and writes nothing.
    CreateSave();
}

void DataManager::CreateSave() {
    const SaveCreateResult r = CreateSaveFile(path, playerData, Files());
    switch (r.status) {
        case SaveCreateStatus::Created:
            engine::Log::Info("File created");
            break;
        case SaveCreateStatus::AlreadyExists:
            break;
        case SaveCreateStatus::Failed:
            engine::Log::Error("save file not created, progress is kept until the game ends: " +
                               r.error);
            progressKept_ = false;
            break;
    }
}

engine::FileCalls& DataManager::Files() const {
    return files != nullptr ? *files : engine::FileCalls::System();
}

bool DataManager::TakeProgressNotice() {
    if (progressKept_ || noticeTaken_) return false;
    noticeTaken_ = true;
    return true;
}

void DataManager::Save(const PlayerData& record) {
    std::optional<PlayerData> withSound;
    if (sound_ && record.settingValues != *sound_) {
        withSound = record;
        withSound->settingValues = *sound_;
    }
    const PlayerData& data = withSound ? *withSound : record;
    // Tried all the same: the folder may take the file now.
    if (!progressKept_) unsaved_ = data;
    if (engine::BackgroundWriter* writer = GetRuntime().Writer()) {
        writer->Write(path, EncodePlayerData(data), "progress not saved: ");
        return;
    }
    const SaveWriteResult r = WriteSaveFile(path, data, Files());
    if (!r) engine::Log::Error("progress not saved: " + r.error);
}

std::optional<PlayerData> DataManager::Load() {
    // A save still on its way to the disk is the newest record.
    engine::BackgroundWriter* writer = GetRuntime().Writer();
    std::optional<std::vector<std::uint8_t>> pending;
    if (writer != nullptr) pending = writer->Newest(path);
    SaveReadResult r = pending ? DecodeSaveBytes(path, *pending) : ReadSaveFile(path);
    switch (r.status) {
        case SaveReadStatus::Loaded:
            return std::move(r.data);
        case SaveReadStatus::Missing:
            engine::Log::Info("No file is Saved");
            // A save that could not be made is no reason to shut the levels: the run goes on
            // from what it saved last, or from the initial record, as after an unreadable file.
            if (!progressKept_) return unsaved_ ? *unsaved_ : playerData;
            return std::nullopt;
        case SaveReadStatus::Unreadable:
            break;
    }
    if (!progressKept_) {
        // No save file could be made at this path, so what refuses to be read is the folder,
        // not a save of the player's: there is nothing to keep aside.
        engine::Log::Error("save file cannot be read, progress is kept until the game ends: " +
                           r.error);
        return unsaved_ ? *unsaved_ : playerData;
    }
    // Nothing on disk may be lost, and the screens must go on: keep the bad file beside and
    // hand out the initial record, which the next save writes over the bad one.
    const SaveCopyResult copy = KeepCopyOfSaveFile(path);
    engine::Log::Error("save file unreadable, starting from the initial record: " + r.error +
                       (copy.copy ? "; the file is kept as " + copy.copy->string()
                                  : "; no copy kept: " + copy.error));
    return playerData;
}

}  // namespace game
