#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

// The colour picked at the paint booth, as the later stations and the mission show it, from
// one start of the game to the next.
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::json;

struct GameRun {
    int exitCode;
    std::string out;
};

GameRun RunGame(const std::string& args) {
    const std::string cmd = std::string(CARFACTORY_BIN_DIR) + "/carfactory " + args + " 2>&1";
    FILE* pipe = ::popen(cmd.c_str(), "r");
    std::string out;
    char buf[4096];
    while (std::size_t n = std::fread(buf, 1, sizeof buf, pipe)) out.append(buf, n);
    const int status = ::pclose(pipe);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

Json Materials(const Json& dump, const std::string& path) {
    for (const Json& o : dump["objects"]) {
        if (o["path"] == path) return o.value("materials", Json::array());
    }
    ADD_FAILURE() << "no " << path << " in the dump";
    return Json::array();
}

std::vector<std::string> Names(const Json& materials) {
    std::vector<std::string> names;
    for (const Json& m : materials) names.push_back(m["name"]);
    return names;
}

class CarColour : public ::testing::Test {
protected:
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-colour-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
    }
    void TearDown() override { fs::remove_all(dir); }
    std::string Arg(const std::string& name) const { return (dir / name).string(); }

    // A start of the game at `args` with the data folder `data`, its dump read back.
    Json Start(const std::string& args, const std::string& data) {
        const GameRun r = RunGame("--headless " + args + " --data-dir " + Arg(data) + " --dump " +
                                  Arg("dump.json"));
        EXPECT_EQ(r.exitCode, 0) << r.out;
        std::ifstream in(dir / "dump.json");
        return Json::parse(in, nullptr, false);
    }

    // Every active renderer's slots that hold the car's paint, as colours.
    static std::vector<Json> PaintColours(const Json& dump) {
        std::vector<Json> colours;
        for (const Json& o : dump["objects"]) {
            if (!o["activeInHierarchy"].get<bool>() || !o.contains("materials")) continue;
            for (const Json& m : o["materials"]) {
                if (m.is_object() && m["name"] == "CarPaint") colours.push_back(m["color"]);
            }
        }
        return colours;
    }

    fs::path dir;
};

const Json kBlue = Json::array({0.1961, 0.2, 0.898, 1.0});

TEST_F(CarColour, BlueFromThePaintBoothStaysOnTheCarAtEveryLaterStationTheMissionAndNextStart) {
    // The player picks blue and the bot paints the car.
    std::ofstream(dir / "blue.txt") << "5 colour Canvas/ColorPicker 0.196 0.2 0.898\n";
    const GameRun paint = RunGame("--headless --scene GamePlay --level 2 --frames 2100 --autoplay"
                                  " --input " + Arg("blue.txt") + " --data-dir " + Arg("data"));
    ASSERT_EQ(paint.exitCode, 0) << paint.out;

    for (int level = 3; level <= 6; ++level) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Json dump =
            Start("--scene GamePlay --level " + std::to_string(level) + " --frames 3", "data");
        const std::vector<Json> paint = PaintColours(dump);
        ASSERT_FALSE(paint.empty());
        for (const Json& c : paint) EXPECT_EQ(c, kBlue);
        if (level <= 4) {
            EXPECT_EQ(Materials(dump, "Car/Body/Shell")[0]["color"], kBlue);
        }
    }
    const Json mission = Start("--scene GamePlay_MyScene --frames 3", "data");
    const std::vector<Json> missionPaint = PaintColours(mission);
    ASSERT_FALSE(missionPaint.empty());
    for (const Json& c : missionPaint) EXPECT_EQ(c, kBlue);

    // A player who never painted sees the factory's red, and the mission its own blue.
    const Json fresh = Start("--scene GamePlay --level 3 --frames 3", "fresh");
    EXPECT_EQ(Materials(fresh, "Car/Body/Shell")[0]["color"],
              Json::array({0.75, 0.08, 0.1, 1.0}));
    const Json freshMission = Start("--scene GamePlay_MyScene --frames 3", "fresh");
    ASSERT_FALSE(PaintColours(freshMission).empty());
    EXPECT_EQ(PaintColours(freshMission)[0], Json::array({0.16, 0.38, 0.78, 1.0}));
}

// Each part keeps its own kind of material where the stations dress the car: the doors' skins
// and the pillars painted, the rims metal, the loose windscreen clear.
TEST_F(CarColour, EveryPartKeepsItsOwnMaterialAtTheWindscreenAndTyreStations) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        const Json dump =
            Start("--scene GamePlay --level " + std::to_string(level) + " --frames 3", "data");
        for (const char* door : {"Car/Body/LeftDoor", "Car/Body/RightDoor"}) {
            EXPECT_EQ(Names(Materials(dump, door)),
                      (std::vector<std::string>{"CarPaint", "Trim", "CarPaint"}))
                << door;
        }
        EXPECT_EQ(Names(Materials(dump, "Car/Body/Pillars")), std::vector<std::string>{"CarPaint"});
        for (const char* wheel : {"WheelFL", "WheelBL", "WheelFR", "WheelBR"}) {
            const Json rim = Materials(dump, std::string("Car/Body/") + wheel + "/Rim");
            ASSERT_EQ(rim.size(), 3u) << wheel;
            EXPECT_EQ(rim[1]["name"], "Chrome") << wheel;
            EXPECT_EQ(rim[2]["name"], "Chrome") << wheel;
        }
    }
    const Json windscreen = Start("--scene GamePlay --level 3 --frames 3", "data");
    const Json pane = Materials(windscreen, "Levels/Windscreen/Area/Windscreen");
    ASSERT_EQ(pane.size(), 2u);
    EXPECT_EQ(pane[0]["name"], "CarPaint");
    EXPECT_LT(pane[1]["color"][3].get<double>(), 1.0);
}

// The paint station's own level: the pillars take the paint with the bonnet, not the doors'
// metal, and the booth keeps what it painted.
TEST_F(CarColour, ThePaintBoothPaintsThePillarsAndKeepsTheColourItGaveTheCar) {
    std::ofstream(dir / "green.txt") << "5 colour Canvas/ColorPicker 0.2 0.6 0.2\n";
    const Json dump = Start("--scene GamePlay --level 2 --frames 2100 --autoplay --input " +
                                Arg("green.txt"),
                            "data");
    const Json green = Json::array({0.2, 0.6, 0.2, 1.0});
    EXPECT_EQ(Materials(dump, "Car/Body/Pillars")[0]["name"], "CarPaint");
    EXPECT_EQ(Materials(dump, "Car/Body/Pillars")[0]["color"], green);
    EXPECT_EQ(Materials(dump, "Car/Body/LeftDoor")[2]["color"], green);
    EXPECT_EQ(Materials(dump, "Car/Body/Bonnet/Badge")[0]["name"], "Chrome");
    const Json next = Start("--scene GamePlay --level 4 --frames 3", "data");
    EXPECT_EQ(Materials(next, "Car/Body/Shell")[0]["color"], green);
}

}  // namespace
