#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <unistd.h>

#include "content/AdCatalogue.h"
#include "content/BuildOrder.h"
#include "frontend/headless/HeadlessRunner.h"
#include "game/persistence/DataManager.h"
#include "game/persistence/SaveFile.h"

namespace {

const std::string kScripts = std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/";

struct Outcome {
    std::string out;
    nlohmann::json dump;
};

class FrontEndScenes : public testing::Test {
protected:
    std::string NewDataDir(const char* name) {
        const auto dir = std::filesystem::temp_directory_path() /
                         ("carfactory-frontend-" + std::to_string(::getpid()) + "-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        made_.push_back(dir);
        return dir.string();
    }
    ~FrontEndScenes() override {
        for (const auto& d : made_) std::filesystem::remove_all(d);
    }

    // Runs the game headless from build index 0, as `carfactory --headless` does.
    Outcome Play(const std::string& script, const std::string& dataDir, std::uint64_t frames,
                 bool autoplay = false, adsdk::Network network = adsdk::Network::House) {
        frontend::HeadlessOptions o;
        o.frames = frames;
        if (!script.empty()) o.inputPath = kScripts + script;
        o.autoplay = autoplay;
        o.dataDir = dataDir;
        o.dumpPath = dataDir + "/dump.json";
        std::ostringstream out;
        const int code = frontend::RunHeadless(
            o,
            [&](engine::Runtime& rt) {
                content::InstallAds(rt, network, o.seed);
                content::RegisterBuildOrder(rt);
            },
            out);
        EXPECT_EQ(code, 0);
        std::ifstream in(o.dumpPath);
        return {out.str(), nlohmann::json::parse(in)};
    }

    static bool Shown(const nlohmann::json& dump, const std::string& path) {
        for (const auto& o : dump["objects"]) {
            if (o["path"] == path) return o["activeInHierarchy"].get<bool>();
        }
        return false;
    }

    static int Lines(const nlohmann::json& dump, const std::string& needle) {
        int n = 0;
        for (const auto& line : dump["log"]) {
            n += line["text"].get<std::string>().find(needle) != std::string::npos ? 1 : 0;
        }
        return n;
    }

private:
    std::vector<std::filesystem::path> made_;
};

TEST_F(FrontEndScenes, FirstAndLaterStartsPassTheirScenesTheSameWayEachTime) {
    nlohmann::json ends[2][2];
    for (int round = 0; round < 2; ++round) {
        const std::string dir = NewDataDir(round == 0 ? "a" : "b");
        const Outcome first = Play("first_start.txt", dir, 1300);
        EXPECT_NE(first.out.find("scene \"Consent\" at frame 0\n"
                                 "scene \"Splash\" at frame 309\n"
                                 "scene \"MainMenu\" at frame 914\n"
                                 "scene \"GamePlay\" at frame 1174\n"),
                  std::string::npos)
            << first.out;
        EXPECT_EQ(Lines(first.dump, "***** Setting User Consent For Consoli: True *****"), 1);
        EXPECT_EQ(Lines(first.dump, "not reached"), 0);

        const Outcome later = Play("later_start.txt", dir, 1300);
        EXPECT_NE(later.out.find("scene \"Consent\" at frame 0\n"
                                 "scene \"Splash\" at frame 301\n"
                                 "scene \"MainMenu\" at frame 906\n"
                                 "scene \"GamePlay_MyScene\" at frame 1174\n"),
                  std::string::npos)
            << later.out;
        EXPECT_EQ(Lines(later.dump, "Consoli: True"), 1);
        EXPECT_EQ(Lines(later.dump, "not reached"), 0);
        ends[round][0] = first.dump;
        ends[round][1] = later.dump;
    }
    EXPECT_TRUE(ends[0][0] == ends[1][0]) << "two first starts ended differently";
    EXPECT_TRUE(ends[0][1] == ends[1][1]) << "two later starts ended differently";
}

// The bot alone, from build index 0 on a fresh data folder: every level in order, each one
// unlocking the next, then the mission to its praise. With no ad ever filling it takes about
// 17 000 frames; house ads add their waits.
TEST_F(FrontEndScenes, TheBotPlaysTheWholeGameFromTheFirstStart) {
    for (const adsdk::Network network : {adsdk::Network::None, adsdk::Network::House}) {
        const std::string dir = NewDataDir(adsdk::ToString(network));
        const Outcome run = Play("", dir, 20000, true, network);
        SCOPED_TRACE(adsdk::ToString(network));
        std::string order;
        for (std::size_t at = run.out.find("scene \""); at != std::string::npos;
             at = run.out.find("scene \"", at + 1)) {
            const std::size_t end = run.out.find('"', at + 7);
            order += run.out.substr(at + 7, end - at - 7) + " ";
        }
        EXPECT_EQ(order,
                  "Consent Splash MainMenu GamePlay GamePlay GamePlay GamePlay GamePlay GamePlay "
                  "GamePlay MainMenu GamePlay_MyScene GamePlay_MyScene ")
            << run.out;
        EXPECT_TRUE(Shown(run.dump, "Canvas/AppreciatePanel")) << run.out;
        const game::SaveReadResult saved =
            game::ReadSaveFile(game::DataManager::SavePathIn(dir));
        ASSERT_EQ(saved.status, game::SaveReadStatus::Loaded) << saved.error;
        EXPECT_EQ(saved.data.unlockedLevels, 8) << "every level unlocked, the last one played";
    }
}

}  // namespace
