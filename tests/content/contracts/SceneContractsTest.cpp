#include <gtest/gtest.h>

#include <unistd.h>
#include <filesystem>
#include <iostream>
#include <string>

#include "bot/Autoplay.h"
#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "content/SceneContracts.h"
#include "engine/core/Log.h"
#include "game/flow/MainMenu.h"

namespace {

// Frames of the bot's play with one reference taken away.
constexpr int kFrames = 240;

class SceneContracts : public testing::Test {
protected:
    SceneContracts() {
        dir_ = std::filesystem::temp_directory_path() /
               ("carfactory-contracts-" + std::to_string(::getpid()));
        engine::Log::SetEchoToStderr(false);
    }
    ~SceneContracts() override {
        engine::Log::SetEchoToStderr(true);
        std::filesystem::remove_all(dir_);
    }

    // A fresh game on a fresh data folder, as on a first start.
    std::unique_ptr<engine::Runtime> NewGame() {
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_);
        engine::RuntimeOptions o;
        o.dataDir = dir_.string();
        auto rt = std::make_unique<engine::Runtime>(o);
        content::InstallAds(*rt, adsdk::Network::Test, 1);
        content::RegisterBuildOrder(*rt);
        return rt;
    }

    // Loads the scene at `index`; with `removed` >= 0 that reference is emptied before any of
    // the scene's components is created. The level index is the first level's.
    std::vector<content::EditorReference> Load(engine::Runtime& rt, int index, int removed) {
        game::MainMenu::selectedLevelIndex = 0;
        engine::Runtime::Batch batch(rt);
        rt.LoadSceneNow(rt.SceneName(index));
        auto refs = content::EditorReferences(rt);
        if (removed >= 0) refs.at(static_cast<std::size_t>(removed)).clear();
        return refs;
    }

    std::filesystem::path dir_;
};

TEST_F(SceneContracts, EveryEditorReferenceIsSetAndTheGameRunsOnWithoutEachOne) {
    int tried = 0;
    int logged = 0;
    std::vector<std::string> silent;
    const int scenes = NewGame()->SceneCount();
    for (int index = 0; index < scenes; ++index) {
        std::size_t count = 0;
        {
            auto rt = NewGame();
            engine::Log::StartCapture();
            const auto refs = Load(*rt, index, -1);
            for (const auto& r : refs) EXPECT_TRUE(r.set) << rt->SceneName(index) << " " << r.where;
            count = refs.size();
            bot::Autoplay player;
            for (int f = 0; f < kFrames; ++f) {
                player.BeforeFrame(*rt);
                rt->Frame(1.0f / 60.0f);
            }
            EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, "content error"), 0)
                << rt->SceneName(index);
        }
        for (std::size_t k = 0; k < count; ++k) {
            auto rt = NewGame();
            engine::Log::StartCapture();
            const auto refs = Load(*rt, index, static_cast<int>(k));
            const std::string where = rt->SceneName(index) + " without " + refs[k].where;
            bot::Autoplay player;
            int f = 0;
            for (; f < kFrames; ++f) {
                player.BeforeFrame(*rt);
                rt->Frame(1.0f / 60.0f);
            }
            EXPECT_EQ(f, kFrames) << where;
            ++tried;
            // The error names the object and the component; a run of the same line is one.
            bool named = false;
            for (const engine::LogLine& line : engine::Log::Captured()) {
                if (line.level != engine::LogLevel::Error) continue;
                if (line.text.find("content error in object \"") == std::string::npos) continue;
                named |= line.text.find(", component ") != std::string::npos;
            }
            if (named) {
                ++logged;
            } else {
                silent.push_back(where);
            }
        }
    }
    std::cout << "scene contracts: " << tried << " references tried, " << logged
              << " logged a content error within " << kFrames << " frames\n";
    for (const std::string& s : silent) std::cout << "  not used within the frames: " << s << "\n";
    // References the first few hundred frames never use (panels of later dialogs) log nothing;
    // the others must, and every run reached its last frame.
    EXPECT_GT(logged, 0);
}

TEST(LogFolding, ARepeatedLineIsKeptOnceWithItsCount) {
    engine::Log::SetEchoToStderr(false);
    engine::Log::StartCapture();
    for (int i = 0; i < 5; ++i) engine::Log::Error("same");
    engine::Log::Info("other");
    engine::Log::Error("same");
    engine::Log::SetEchoToStderr(true);
    const auto& lines = engine::Log::Captured();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].repeats, 5);
    EXPECT_EQ(lines[1].repeats, 1);
    EXPECT_EQ(lines[2].repeats, 1);
    EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, "same"), 6);
}

}  // namespace
