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
    const SaveCreateResult r = CreateSaveFile(path, playerData);
    switch (r.status) {
        case SaveCreateStatus::Created:
            engine::Log::Info("File created");
            break;
        case SaveCreateStatus::AlreadyExists:
            break;
        case SaveCreateStatus::Failed:
            engine::Log::Error("save file not created: " + r.error);
            break;
    }
}

void DataManager::Save(const PlayerData& data) {
    if (engine::BackgroundWriter* writer = GetRuntime().Writer()) {
        writer->Write(path, EncodePlayerData(data), "progress not saved: ");
        return;
    }
    const SaveWriteResult r = WriteSaveFile(path, data);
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
            return std::nullopt;
        case SaveReadStatus::Unreadable:
            break;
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
