#pragma once

#include <optional>
#include <string>

#include "engine/core/Ref.h"
#include "engine/files/AtomicFile.h"
#include "engine/scene/Component.h"
#include "game/persistence/PlayerData.h"

namespace game {

/// Owns the save file. The first manager created survives scene loads and is the class-wide
/// instance; later ones destroy their own object. Every manager makes sure the file exists
/// when it is created.
class DataManager : public engine::Component {
public:
    /// The live manager.
    static inline engine::Ref<DataManager> instance;
    static DataManager* Instance() { return instance.Get(); }
    static void SetInstance(DataManager* manager) { instance = manager; }

    /// The initial record, written when no save file exists.
    PlayerData playerData;
    /// Full path of the save file, composed on create.
    std::string path;
    /// The system calls the manager's own writes make (the writer thread has its own); the
    /// system's when none. Tests put failing ones here, as a full disk would fail.
    engine::FileCalls* files = nullptr;

    /// Writes `playerData` when no file exists at `path` and logs "File created"; otherwise
    /// does nothing. When the file cannot be made (a read-only or full data folder), progress
    /// is kept for this run only (see ProgressKept).
    void CreateSave();
    /// Replaces the file with `data`. The old file stays whole until the new one is complete.
    /// With the runtime's writer thread the write is queued there (Load already sees it), and
    /// a failure is logged at the end of a frame.
    void Save(const PlayerData& data);
    /// A new record read from the file. No file: logs "No file is Saved" and returns none, or,
    /// when the file could not be made, the record saved last in this run (the initial record
    /// before the first save). A file that cannot be read: logs why, keeps a copy of it beside,
    /// and returns a copy of the initial record.
    std::optional<PlayerData> Load();

    /// False once the save file could not be made: what the player does is kept only until
    /// the game ends.
    bool ProgressKept() const { return progressKept_; }
    /// True the first time it is asked after the save file could not be made, so that the
    /// player is told once; false otherwise.
    bool TakeProgressNotice();

    /// The save file's path in a data folder.
    static std::string SavePathIn(const std::string& dataFolder);

    /// The music and effects flags as the player last set them in this run (the settings
    /// screen): from then on every Save writes them over the record's own, so a screen's record
    /// loaded before the change does not turn them back.
    void KeepSoundSettings(const SettingScript& sound) { sound_ = sound; }

protected:
    void OnCreate() override;

private:
    engine::FileCalls& Files() const;

    bool progressKept_ = true;
    bool noticeTaken_ = false;
    // What this run saved while the file could not be made.
    std::optional<PlayerData> unsaved_;
    std::optional<SettingScript> sound_;
};

}  // namespace game
