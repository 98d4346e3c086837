#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>

#include "engine/files/BackgroundWriter.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace fs = std::filesystem;
using game::DataManager;
using game::PlayerData;

class Manager : public testing_support::SceneFixture {
protected:
    // The first scene's manager, with the initial record set in the scene.
    void RegisterScenes() {
        Rt().RegisterScene("First", [](engine::Runtime& rt) {
            auto& m = rt.CreateObject("DataManager").AddComponent<DataManager>();
            m.playerData.unlockedLevels = 1;
        });
        Rt().RegisterScene("Next", [](engine::Runtime& rt) {
            auto& m = rt.CreateObject("DataManager").AddComponent<DataManager>();
            m.playerData.unlockedLevels = 5;  // must never reach the file
        });
    }
    std::string SavePath() const { return DataManager::SavePathIn(dataDir); }
};

TEST_F(Manager, FirstRunCreatesTheFileAndLaterRunsWriteNothing) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    EXPECT_EQ(Infos("File created"), 1);
    ASSERT_TRUE(fs::exists(SavePath()));
    EXPECT_EQ(DataManager::Instance()->path, SavePath());
    const auto written = fs::last_write_time(SavePath());

    Restart();
    RegisterScenes();
    Rt().LoadSceneNow("First");
    EXPECT_EQ(Infos("File created"), 1);  // still the one line of the first run
    EXPECT_EQ(fs::last_write_time(SavePath()), written);
    EXPECT_EQ(DataManager::Instance()->Load()->unlockedLevels, 1);
}

TEST_F(Manager, ASecondManagerDestroysItselfAndLeavesTheFileAlone) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    DataManager* first = DataManager::Instance();
    Rt().LoadScene("Next");
    Frames(2);
    EXPECT_EQ(DataManager::Instance(), first);
    EXPECT_EQ(Rt().FindComponents<DataManager>().size(), 1u);
    EXPECT_EQ(first->Load()->unlockedLevels, 1);
}

TEST_F(Manager, SaveThenLoadGivesANewRecordWithTheSameValues) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    DataManager& m = *DataManager::Instance();
    PlayerData data = *m.Load();
    data.unlockedLevels = 4;
    data.vehicles.items.push_back(
        game::VehicleData{std::nullopt, true, 300, std::vector<std::int32_t>{1, 2}});
    data.vehicles.capacity = 4;
    m.Save(data);
    PlayerData loaded = *m.Load();
    EXPECT_EQ(loaded, data);
    loaded.unlockedLevels = 9;  // a screen's own copy
    EXPECT_EQ(m.Load()->unlockedLevels, 4);
}

TEST_F(Manager, NoFileLogsAndGivesNone) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    fs::remove(SavePath());
    EXPECT_FALSE(DataManager::Instance()->Load());
    EXPECT_EQ(Infos("No file is Saved"), 1);
}

TEST_F(Manager, AnUnreadableFileIsKeptAndTheInitialRecordServes) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    std::ofstream(SavePath(), std::ios::binary | std::ios::trunc) << "not a save";
    std::optional<PlayerData> data = DataManager::Instance()->Load();
    ASSERT_TRUE(data);
    EXPECT_EQ(data->unlockedLevels, 1);
    EXPECT_EQ(Errors("save file unreadable"), 1);
    EXPECT_EQ(Errors(SavePath()), 1);  // the line names the file
    ASSERT_TRUE(fs::exists(SavePath() + ".unreadable"));
    std::ifstream kept(SavePath() + ".unreadable", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "not a save");

    // The next save replaces the bad file with a good one; the copy stays.
    DataManager::Instance()->Save(*data);
    EXPECT_EQ(DataManager::Instance()->Load()->unlockedLevels, 1);
    EXPECT_TRUE(fs::exists(SavePath() + ".unreadable"));
}

TEST_F(Manager, OnTheWriterThreadASaveIsReadBackAtOnceAndOnDiskWhenTheGameEnds) {
    options.writeInBackground = true;
    Restart();
    RegisterScenes();
    Rt().LoadSceneNow("First");
    ASSERT_NE(Rt().Writer(), nullptr);
    DataManager& m = *DataManager::Instance();
    for (int level = 2; level <= 8; ++level) {
        PlayerData data = *m.Load();
        data.unlockedLevels = level;
        m.Save(data);
        EXPECT_EQ(m.Load()->unlockedLevels, level);  // queued or written, never the older file
    }
    Restart();  // a normal exit waits for the writer
    game::SaveReadResult onDisk = game::ReadSaveFile(SavePath());
    ASSERT_EQ(onDisk.status, game::SaveReadStatus::Loaded);
    EXPECT_EQ(onDisk.data.unlockedLevels, 8);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Manager, OnTheWriterThreadAFailedSaveIsLoggedAtTheEndOfAFrame) {
    options.writeInBackground = true;
    Restart();
    RegisterScenes();
    Rt().LoadSceneNow("First");
    DataManager& m = *DataManager::Instance();
    m.path = dataDir + "/no-such-folder/save.txt";
    m.Save(PlayerData{});
    Rt().Writer()->Finish();
    EXPECT_EQ(Errors("progress not saved"), 0);  // not from the writer's own thread
    Frames(1);
    EXPECT_EQ(Errors("progress not saved"), 1);
    EXPECT_EQ(Errors("no-such-folder"), 1);
}

// A disk with no room left: every write of a file fails.
class FullDisk : public engine::FileCalls {
public:
    long Write(int, const void*, std::size_t) override {
        errno = ENOSPC;
        return -1;
    }
};

// A save file that cannot be made on the first start (a read-only data folder, which holds
// for root too when the folder's path runs through a regular file, or a full disk) closes no
// level: the run goes on from the initial record, keeps what it saves until it ends, and says
// once that progress will not be kept.
TEST_F(Manager, ASaveThatCannotBeMadeLeavesTheRunToTheInitialRecordAndSaysSoOnce) {
    static FullDisk fullDisk;
    struct Case {
        const char* name;
        bool folderUnderAFile;
    };
    for (const Case c : {Case{"full disk", false}, Case{"read-only folder", true}}) {
        SCOPED_TRACE(c.name);
        options.dataDir = dataDir;
        if (c.folderUnderAFile) {
            std::ofstream(dataDir + "/a-file") << "not a folder";
            options.dataDir = dataDir + "/a-file/data";
        }
        Restart();
        const bool full = !c.folderUnderAFile;
        Rt().RegisterScene("First", [full](engine::Runtime& rt) {
            auto& m = rt.CreateObject("DataManager").AddComponent<DataManager>();
            m.playerData.unlockedLevels = 1;
            if (full) m.files = &fullDisk;
        });
        const int before = Errors("save file not created");
        Rt().LoadSceneNow("First");
        DataManager& m = *DataManager::Instance();
        EXPECT_EQ(Errors("save file not created"), before + 1);
        EXPECT_FALSE(fs::exists(m.path));
        EXPECT_FALSE(m.ProgressKept());

        std::optional<PlayerData> first = m.Load();
        ASSERT_TRUE(first);
        EXPECT_EQ(first->unlockedLevels, 1);
        EXPECT_TRUE(m.TakeProgressNotice());
        EXPECT_FALSE(m.TakeProgressNotice());  // told once

        // What this run saves it reads back until the game ends, though no file takes it.
        PlayerData data = *first;
        data.unlockedLevels = 3;
        m.Save(data);
        EXPECT_EQ(m.Load()->unlockedLevels, 3);
        EXPECT_FALSE(fs::exists(m.path));
        EXPECT_EQ(Errors("unreadable"), 0);  // nothing of the player's to keep aside
        fs::remove(dataDir + "/a-file");
    }
}

TEST_F(Manager, AFileThatGoesAwayAfterItWasMadeStillReadsAsNone) {
    RegisterScenes();
    Rt().LoadSceneNow("First");
    fs::remove(SavePath());
    EXPECT_FALSE(DataManager::Instance()->Load());
    EXPECT_TRUE(DataManager::Instance()->ProgressKept());
    EXPECT_FALSE(DataManager::Instance()->TakeProgressNotice());
}

}  // namespace
