/*
 * Runs the built game as a child process with different ad networks and checks its exit code, its
 * output and the JSON dump it writes. RunGame starts the process and collects what it prints, and
 * the fixture's Run adds the ads script, a data folder and a dump path, then reads the dump back.
 * The tests compare log lines, scene objects or the whole dump text between runs. Files go to a
 * temporary folder made for each test and removed after it.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct GameRun {
    int exitCode;
    std::string out;
};

// The arguments go through the shell as they stand. Error output is joined to the normal output,
// so a refusal's message can be found in `out`. A game that is ended by a signal gives -1, which
// matches none of the expected codes.
GameRun RunGame(const std::string& args) {
    const std::string cmd = std::string(CARFACTORY_BIN_DIR) + "/carfactory " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

class AdsRun : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the folder's name over the X's, so it needs a string of its own that it
        // may change.
        std::string tmpl = (fs::temp_directory_path() / "carfactory-ads-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(dir); }

    // The ads script over the gameplay scene; returns the dump.
    Json Run(const std::string& network, int seed, std::string* dumpText = nullptr) {
        // The run counter keeps two runs with the same network and seed apart: the first two runs
        // of "house" with seed 3 would use "house30" and "house31". The second can't pick up what
        // the first saved.
        const std::string tag = network + std::to_string(seed) + std::to_string(runs++);
        const fs::path dump = dir / (tag + ".json");
        const GameRun r =
            RunGame("--headless --scene GamePlay --level 0 --frames 720 --ads " + network +
                    " --seed " + std::to_string(seed) + " --input " + CARFACTORY_SOURCE_DIR +
                    "/content/scripts/ads_interstitial.txt --data-dir " + (dir / tag).string() +
                    " --dump " + dump.string());
        EXPECT_EQ(r.exitCode, 0) << r.out;
        std::ifstream in(dump);
        std::stringstream ss;
        ss << in.rdbuf();
        if (dumpText != nullptr) *dumpText = ss.str();
        // Throws if the dump is missing or malformed, which gtest reports as a failed test.
        return Json::parse(ss.str());
    }
    static int Lines(const Json& dump, const std::string& prefix) {
        int n = 0;
        for (const Json& l : dump["log"]) n += l["text"].get<std::string>().starts_with(prefix);
        return n;
    }
    // Every object but the ad overlay, as the dump shows it.
    static Json SceneObjects(const Json& dump) {
        Json out = Json::array();
        for (const Json& o : dump["objects"]) {
            if (!o["path"].get<std::string>().starts_with("AdOverlay")) out.push_back(o);
        }
        return out;
    }

    fs::path dir;
    int runs = 0;
};

TEST_F(AdsRun, EachNetworkInitialisesOnceRequestsThreeAdsAndLeavesTheGameAlone) {
    struct Case {
        const char* network;
        int shownInterstitials;  // the script shows one, then a rewarded ad
        std::size_t visibleAtEnd;
    };
    // With "test" an interstitial is shown and closed, and the "not ready" line is absent. With
    // "none" it is the reverse, hence the `1 - c.shownInterstitials` below.
    const Case cases[] = {{"test", 1, 2}, {"none", 0, 0}};
    Json game;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.network);
        const Json dump = Run(c.network, 1);
        EXPECT_EQ(Lines(dump, "Initialization complete"), 1);
        EXPECT_EQ(Lines(dump, "Requesting Banner Ad."), 1);
        EXPECT_EQ(Lines(dump, "Requesting Mect Banner Ad."), 1);
        EXPECT_EQ(Lines(dump, "Requesting Interstitial Ad."), 1);
        EXPECT_EQ(Lines(dump, "Ad shown: interstitial"), c.shownInterstitials);
        EXPECT_EQ(Lines(dump, "Ad closed: interstitial"), c.shownInterstitials);
        EXPECT_EQ(Lines(dump, "Ad closed: rewarded ad"), c.shownInterstitials);
        EXPECT_EQ(Lines(dump, "Interstitial ad is not ready yet"), 1 - c.shownInterstitials);
        EXPECT_EQ(dump["ads"].size(), c.visibleAtEnd);
        // Whether ads fill changes nothing else in the game.
        if (game.is_null()) {
            game = SceneObjects(dump);
        } else {
            EXPECT_EQ(SceneObjects(dump), game);
        }
    }
}

TEST_F(AdsRun, TheHouseNetworkRepeatsWithItsSeed) {
    std::string first, again;
    // The texts are compared whole, so nothing in the dump may depend on the data folder, which
    // differs between the two runs.
    Run("house", 3, &first);
    Run("house", 3, &again);
    EXPECT_EQ(first, again);
}

TEST_F(AdsRun, BadNetworksAndOperationsAreRefusedBeforeAnythingRuns) {
    EXPECT_EQ(RunGame("--headless --frames 1 --ads sometimes").exitCode, 2);
    // The stream is a temporary, closed at the end of this statement, so the script is complete on
    // disk before the game starts. The first line is valid, which shows that the error names the
    // line at fault.
    std::ofstream(dir / "bad.txt") << "5 ads ShowInterstitialAd\n6 ads rm\n";
    const GameRun r = RunGame("--headless --frames 1 --input " + (dir / "bad.txt").string() +
                              " --data-dir " + (dir / "data").string());
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("line 2: no ads operation named \"rm\""), std::string::npos) << r.out;
}

}  // namespace
