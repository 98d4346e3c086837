#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

namespace {

namespace fs = std::filesystem;

struct GameRun {
    int exitCode;
    std::string out;
};

// Runs the game's executable as a player's shell would, with its output captured.
GameRun RunGame(const std::string& args) {
    const std::string cmd = std::string(CARFACTORY_BIN_DIR) + "/carfactory " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

class Runner : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-run-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Arg(const std::string& name) const { return (dir / name).string(); }
    fs::path dir;
};

TEST_F(Runner, TheSameScriptGivesTheSameDumpByteForByte) {
    std::ofstream(dir / "input.txt") << "10 hold Canvas/WeldButton\n"
                                        "20 hold Canvas/PaintButton\n"
                                        "30 let Canvas/WeldButton\n"
                                        "31 click Canvas/ArmControlsToggle\n"
                                        "40 stick Canvas/RoboticArmControls/LeftStick 0.5 -1\n";
    std::string dumps[2];
    for (int i = 0; i < 2; ++i) {
        const std::string data = Arg("data" + std::to_string(i));
        const GameRun r = RunGame("--headless --scene GamePlay --level 0 --frames 90 --input " +
                                  Arg("input.txt") + " --data-dir " + data + " --dump " +
                                  Arg("dump" + std::to_string(i) + ".json"));
        ASSERT_EQ(r.exitCode, 0) << r.out;
        dumps[i] = Slurp(dir / ("dump" + std::to_string(i) + ".json"));
    }
    EXPECT_EQ(dumps[0], dumps[1]);

    const auto doc = nlohmann::json::parse(dumps[0]);
    EXPECT_EQ(doc["frame"], 90);
    bool sawObjective = false;
    bool armPanelHidden = false;
    for (const auto& o : doc["objects"]) {
        if (o["path"] == "Canvas/ObjectiveText") {
            sawObjective = o["ui"]["text"].get<std::string>().rfind("Weld the chassis", 0) == 0;
        }
        if (o["path"] == "Canvas/RoboticArmControls") armPanelHidden = o["ui"]["alpha"] == 0.0;
        if (o["path"] == "Levels/Welding") {
            EXPECT_TRUE(o["activeSelf"]);
        }
        if (o["path"] == "Levels/Paint") {
            EXPECT_FALSE(o["activeSelf"]);
        }
    }
    EXPECT_TRUE(sawObjective);
    EXPECT_TRUE(armPanelHidden);
}

TEST_F(Runner, AMalformedScriptIsRefusedBeforeAnythingRuns) {
    std::ofstream(dir / "bad.txt") << "1 press Fire1\n2 wobble\n";
    const GameRun r = RunGame("--headless --frames 10 --input " + Arg("bad.txt") + " --data-dir " +
                              Arg("data") + " --dump " + Arg("dump.json"));
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.out.find("line 2: unknown command \"wobble\""), std::string::npos) << r.out;
    EXPECT_FALSE(fs::exists(dir / "dump.json"));
    EXPECT_FALSE(fs::exists(dir / "data"));
}

TEST_F(Runner, BadCommandLineValuesAreRefusedWithOneLineAndExitTwo) {
    // Each would otherwise run for ever, run with a broken clock or open a window of junk.
    struct Case {
        const char* args;
        const char* said;
    };
    const std::vector<Case> cases = {
        {"--frames -1", "--frames"},
        {"--frames 1e3", "--frames"},
        {"--frame-time inf", "--frame-time"},
        {"--frame-time nan", "--frame-time"},
        {"--frame-time 0", "--frame-time"},
        {"--frame-time 1e30", "--frame-time"},
        {"--window-size 100x100junk", "--window-size wants WIDTHxHEIGHT"},
        {"--window-size x720", "--window-size wants WIDTHxHEIGHT"},
        {"--level 7", "--level"},
        {"--level -2", "--level"},
        {"--autoplay sideways", "--autoplay"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const GameRun r = RunGame(std::string("--headless --scene GamePlay ") + c.args +
                                  " --data-dir " + Arg("data"));
        EXPECT_EQ(r.exitCode, 2) << r.out;
        EXPECT_NE(r.out.find(c.said), std::string::npos) << r.out;
        EXPECT_FALSE(fs::exists(dir / "data"));
    }
}

// A recorded session's head says how it started: the replay takes the scene, level, seed and
// ads from it and runs to its last frame, on the frame times it names, which gives the dump of
// the same run spelled out on the command line. It starts only in an empty data folder, so it
// starts as the recorded run did and writes over nobody's save.
TEST_F(Runner, ARecordedSessionReplaysAsItsHeadSaysInAnEmptyDataFolder) {
    const std::string input =
        "1 frametime 0.02\n"
        "3 down 1 1160 140\n"  // on the WELD button
        "3 press Pointer\n"
        "20 frametime 0.05\n"
        "30 up 1 1160 140\n"
        "30 release Pointer\n"
        "50 frametime 0.05\n";
    std::ofstream(dir / "session.txt")
        << "# recorded\nsession scene GamePlay\nsession level 0\nsession seed 3\n"
           "session ads none\n"
        << input;
    std::ofstream(dir / "plain.txt") << input;
    const GameRun replay = RunGame("--headless --input " + Arg("session.txt") + " --data-dir " +
                                   Arg("replay") + " --dump " + Arg("replay.json"));
    ASSERT_EQ(replay.exitCode, 0) << replay.out;
    const GameRun spelled = RunGame(
        "--headless --scene GamePlay --level 0 --seed 3 --ads none --frames 50 --input " +
        Arg("plain.txt") + " --data-dir " + Arg("spelled") + " --dump " + Arg("spelled.json"));
    ASSERT_EQ(spelled.exitCode, 0) << spelled.out;
    const std::string dump = Slurp(dir / "replay.json");
    EXPECT_EQ(dump, Slurp(dir / "spelled.json"));
    const auto doc = nlohmann::json::parse(dump);
    EXPECT_EQ(doc["scene"], "GamePlay");
    EXPECT_EQ(doc["frame"], 50);
    EXPECT_NEAR(doc["realTime"].get<double>(), 19 * 0.02 + 31 * 0.05, 1e-4);

    // Once more into the folder the replay filled: refused before anything runs.
    const GameRun again = RunGame("--headless --input " + Arg("session.txt") + " --data-dir " +
                                  Arg("replay") + " --dump " + Arg("again.json"));
    EXPECT_EQ(again.exitCode, 2) << again.out;
    EXPECT_NE(again.out.find("a recorded session replays from an empty data folder"),
              std::string::npos)
        << again.out;
    EXPECT_FALSE(fs::exists(dir / "again.json"));

    const GameRun headless = RunGame("--headless --record " + Arg("x.txt"));
    EXPECT_EQ(headless.exitCode, 2) << headless.out;
    EXPECT_NE(headless.out.find("--record records a session in the window"), std::string::npos);
    EXPECT_FALSE(fs::exists(dir / "x.txt"));
}

// `--autoplay` alone and `--autoplay direct` are the same bot; `--autoplay touch` plays the same
// station by touch. With the arm's sticks switched off on CONTROLS, the touch bot presses
// CONTROLS and welds on.
TEST_F(Runner, TheTouchBotPlaysByTouchAndBringsTheArmsSticksBack) {
    std::string dumps[3];
    const char* modes[] = {"--autoplay", "--autoplay direct", "--autoplay touch"};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(modes[i]);
        const GameRun r =
            RunGame("--headless --scene WeldingStation --frames 700 " + std::string(modes[i]) +
                    " --data-dir " + Arg("data" + std::to_string(i)) + " --dump " +
                    Arg("dump" + std::to_string(i) + ".json"));
        ASSERT_EQ(r.exitCode, 0) << r.out;
        EXPECT_NE(r.out.find("weld point 3 of 3 finished"), std::string::npos) << r.out;
        dumps[i] = Slurp(dir / ("dump" + std::to_string(i) + ".json"));
    }
    EXPECT_EQ(dumps[0], dumps[1]);

    // The arm's sticks switched off on CONTROLS: the touch bot switches them on again by touch
    // and welds on (it gave up on the hidden sticks once, which a player would not).
    std::ofstream(dir / "hide.txt") << "2 click Canvas/ArmControlsToggle\n";
    const GameRun r =
        RunGame("--headless --scene GamePlay --level 0 --frames 700 --input " + Arg("hide.txt") +
                " --autoplay touch --data-dir " + Arg("data") + " --dump " + Arg("dump.json"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
    EXPECT_EQ(r.out.find("gave up"), std::string::npos) << r.out;
    const auto doc = nlohmann::json::parse(Slurp(dir / "dump.json"));
    bool firstWeldWaits = true;
    for (const auto& o : doc["objects"]) {
        if (o["path"] == "Car/WeldPoints/WeldPoint1") firstWeldWaits = o["activeSelf"].get<bool>();
    }
    EXPECT_FALSE(firstWeldWaits) << "the first weld point was not welded";
}

TEST_F(Runner, HugeAxisValuesLeaveEveryTransformFinite) {
    // Without the input layer holding axes to their range, the arm joints and the orbit camera
    // turn NaN and stay so; the dump then shows null.
    std::ofstream(dir / "input.txt") << "1 axis ArmBase 3e38\n"
                                        "1 axis \"Mouse X\" 3e38\n"
                                        "1 axis \"Mouse Y\" -3e38\n"
                                        "1 pointer 3e38 -3e38\n"
                                        "1 press Pointer\n"
                                        "30 release Pointer\n";
    const GameRun r =
        RunGame("--headless --scene GamePlay --level 0 --frames 60 --input " + Arg("input.txt") +
                " --data-dir " + Arg("data") + " --dump " + Arg("dump.json"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    const auto doc = nlohmann::json::parse(Slurp(dir / "dump.json"));
    int checked = 0;
    for (const auto& o : doc["objects"]) {
        for (const char* field : {"position", "euler"}) {
            if (!o.contains(field)) continue;
            for (const auto& v : o[field]) {
                ASSERT_TRUE(v.is_number()) << o["path"] << " " << field << " " << v;
                ++checked;
            }
        }
    }
    EXPECT_GT(checked, 100);
}

TEST_F(Runner, TextsThatAreNotUtf8AreEscapedInTheDumpAndWellFormedOnesKept) {
    // Each puts its bytes into a log line, which the dump holds: a stored-settings key (the
    // file cannot be read, and the error line quotes it) or an object path an input script
    // names (not reached, logged).
    struct Case {
        const char* name;
        std::string settings;
        std::string script;
        std::string logged;
    };
    const std::vector<Case> cases = {
        {"settings key", "{\"TermsShown\": 1, \"\xff\": 2}", "", "\\xff"},
        {"script path", "", "3 click Fo\xffo\n", "Fo\\xffo not reached"},
        {"cut sequence and a lone continuation byte", "", "3 click \"A\xc3\x80\xc3 B\x80\"\n",
         "A\xc3\x80\\xc3 B\\x80 not reached"},
        {"overlong and surrogate forms", "", "3 click \xc0\xaf\xed\xa0\x80\n",
         "\\xc0\\xaf\\xed\\xa0\\x80 not reached"},
        {"well-formed text is kept", "", "3 click \"M\xc3\xbchle \xe2\x82\xac \xf0\x9f\x9a\x97\"\n",
         "M\xc3\xbchle \xe2\x82\xac \xf0\x9f\x9a\x97 not reached"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path data = dir / (std::string("data-") + c.name);
        fs::create_directories(data);
        if (!c.settings.empty()) std::ofstream(data / "settings.json") << c.settings;
        std::string input;
        if (!c.script.empty()) {
            std::ofstream(dir / "input.txt") << c.script;
            input = " --input " + Arg("input.txt");
        }
        fs::remove(dir / "dump.json");
        const GameRun r = RunGame("--headless --frames 5" + input + " --data-dir '" +
                                  data.string() + "' --dump " + Arg("dump.json"));
        EXPECT_EQ(r.exitCode, 0) << r.out;
        // The parser refuses text that is not UTF-8, so parsing is the check of validity.
        nlohmann::json doc;
        EXPECT_NO_THROW(doc = nlohmann::json::parse(Slurp(dir / "dump.json")));
        if (!doc.is_object()) continue;
        bool found = false;
        for (const auto& line : doc["log"]) {
            found = found || line["text"].get<std::string>().find(c.logged) != std::string::npos;
        }
        EXPECT_TRUE(found) << doc["log"].dump(2);
    }
}

TEST_F(Runner, LevelMinusOneIsNoLevelChosen) {
    const GameRun r = RunGame("--headless --level -1 --frames 2 --data-dir " + Arg("data"));
    EXPECT_EQ(r.exitCode, 0) << r.out;
}

TEST_F(Runner, ThePlayRunShowsTheLevelStartedAndTheObjective) {
    const GameRun r =
        RunGame("--headless --scene GamePlay --level 5 --frames 200 --data-dir " + Arg("data"));
    ASSERT_EQ(r.exitCode, 0) << r.out;
    // The test bench has started: its start step set both sliders, which wrote the CO2 label.
    EXPECT_NE(r.out.find("Levels/TestBench/Area/RpmView/CO2Text: \"1.44\""), std::string::npos)
        << r.out;
    EXPECT_NE(r.out.find("Canvas/ObjectiveText: \"Test the engine: fuel, air and exhaust\""),
              std::string::npos)
        << r.out;
    EXPECT_EQ(RunGame("--headless --scene Nowhere --data-dir " + Arg("data")).exitCode, 2);
}

}  // namespace
