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
    Outcome Play(const std::string& script, const std::string& dataDir, std::uint64_t frames) {
        frontend::HeadlessOptions o;
        o.frames = frames;
        o.inputPath = kScripts + script;
        o.dataDir = dataDir;
        o.dumpPath = dataDir + "/dump.json";
        std::ostringstream out;
        const int code = frontend::RunHeadless(
            o,
            [&](engine::Runtime& rt) {
                content::InstallAds(rt, adsdk::Network::House, o.seed);
                content::RegisterBuildOrder(rt);
            },
            out);
        EXPECT_EQ(code, 0);
        std::ifstream in(o.dumpPath);
        return {out.str(), nlohmann::json::parse(in)};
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

}  // namespace
