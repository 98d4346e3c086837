// The paint, windscreen-and-bumpers, tyre, test-bench and test-drive stations of the gameplay
// scene, played through the controls alone: the committed input scripts and the bot.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "bot/Autoplay.h"
#include "bot/TouchHands.h"
#include "content/BuildOrder.h"
#include "content/CarModel.h"
#include "content/GamePlayScene.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level3.h"
#include "game/levels/Level4.h"
#include "game/levels/Level6.h"
#include "game/levels/Level7.h"
#include "tests/support/SceneFixture.h"

namespace {

namespace gameplay = content::gameplay;
using engine::SceneObject;

// The number is the zero-based index that Load puts in selectedLevelIndex, not the number in the
// level's class name: 2 gives gameplay_level2.txt, which plays game::Level3.
std::string Script(int level) {
    return std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/gameplay_level" +
           std::to_string(level) + ".txt";
}

// One way of playing one station. touch counts only when autoplay is set, since a script run never
// steps a bot; a case written with two values, such as {2, true}, leaves it false.
struct PlayCase {
    int level;
    bool autoplay;
    /// The bot plays with its touch hands.
    bool touch = false;
};

// The helpers take the level as an argument and never call GetParam, because the TEST_F below
// shares this fixture and runs without a parameter.
class LaterStations : public testing_support::SceneFixture,
                      public testing::WithParamInterface<PlayCase> {
protected:
    // Returns void because ASSERT_TRUE can only be used in a function that does. The index is
    // static and outlives a scene, so it is set before every load.
    void Load(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    }
    // Throws instead of returning null, so callers can chain on the result; GoogleTest reports the
    // exception as a failure of the running test.
    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    bool Appreciated() { return At(gameplay::kAppreciation).ActiveSelf(); }
    template <class T>
    T& Level(int index) {
        // The cast gives null both for an empty entry and for a level of another class, so a wrong
        // pairing of index and T stops the test here.
        auto* level =
            dynamic_cast<T*>(game::GamePlayManager::Instance()->levelManager[index].Get());
        if (level == nullptr) throw std::runtime_error("not the level expected");
        return *level;
    }

    // Plays with the committed script or the bot until the appreciation dialog shows; returns
    // the frame it showed, or 0.
    int PlayUntilAppreciated(int level, bool autoplay, int frames, bool touch = false) {
        frontend::InputScript script;
        std::string error;
        if (!autoplay) {
            // EXPECT and not ASSERT, as this function returns an int: a script that fails to parse
            // is recorded as a failure and the loop below still runs.
            EXPECT_TRUE(frontend::InputScript::ParseFile(Script(level), &script, &error)) << error;
        }
        // The bot's touch hands press the screen through a pointer, as the window's would.
        engine::ScreenPointer pointer;
        bot::PointerScreen screen(pointer);
        bot::Autoplay direct;
        bot::Autoplay touching(screen);
        // Both bots are built, but only the chosen one is stepped, so the pointer stays unused
        // unless touch is set.
        bot::Autoplay& player = touch ? touching : direct;
        // Frames count from 1, which leaves 0 free to mean that the dialog never showed or the bot
        // failed.
        for (int f = 1; f <= frames; ++f) {
            if (autoplay) {
                // Input goes in before the frame is stepped, here and for the script, so that this
                // frame already acts on it.
                player.BeforeFrame(Rt());
                if (player.Failed()) {
                    ADD_FAILURE() << player.Failure();
                    return 0;
                }
            } else {
                script.Apply(Rt(), static_cast<std::uint64_t>(f));
            }
            Rt().Frame(1.0f / 60.0f);
            if (Appreciated()) return f;
        }
        return 0;
    }

    // What the station did, read from its level and the car when the dialog is up.
    void ExpectStationDone(int level) {
        game::CarOriginalParts& parts =
            game::GamePlayManager::Instance()
                ->gpItems.carChasis->GetComponent<game::CarPartsController>()
                ->carParts;
        // Cases are the zero-based indices. Stations 3 and 4 both run game::Level4 and differ in
        // how many parts they fit: three for the windscreen and bumpers, four for the tyres.
        switch (level) {
            case 2:
                EXPECT_EQ(Level<game::Level3>(2).armCount, 3);
                break;
            case 3:
                EXPECT_EQ(Level<game::Level4>(3).partsIndex, 3);
                for (auto* slot : {&parts.windScreen, &parts.frontBumber, &parts.backBumber}) {
                    EXPECT_TRUE((*slot)->originalPart->ActiveSelf()) << (*slot)->partName;
                }
                break;
            case 4:
                EXPECT_EQ(Level<game::Level4>(4).partsIndex, 4);
                for (auto* slot : {&parts.frontleftTyre, &parts.backlefttyre, &parts.frontRightTyre,
                                   &parts.backRightTyre}) {
                    EXPECT_TRUE((*slot)->originalPart->ActiveSelf()) << (*slot)->partName;
                }
                break;
            case 5:
                EXPECT_TRUE(Level<game::Level6>(5).isGameover);
                EXPECT_GE(Level<game::Level6>(5).count, 16);
                break;
            case 6:
                EXPECT_TRUE(Level<game::Level7>(6).isGameOver);
                break;
            default:
                break;
        }
    }
};

TEST_P(LaterStations, PlayFromTheStartToTheAppreciationDialogTheSameWayTwice) {
    const PlayCase c = GetParam();
    std::string dumps[2];
    // Each run starts from Restart and a new load, so that nothing from the first can carry into
    // the second. 6000 frames at 1/60 s allow 100 s of play.
    for (std::string& dump : dumps) {
        Restart();
        Load(c.level);
        const int frame = PlayUntilAppreciated(c.level, c.autoplay, 6000, c.touch);
        ASSERT_GT(frame, 0) << "the station never ends";
        EXPECT_EQ(Errors(), 0);
        ExpectStationDone(c.level);
        dump = frontend::DumpScene(Rt())["objects"].dump();
    }
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing both whole dumps.
    EXPECT_TRUE(dumps[0] == dumps[1]) << "two runs differ";
}

// Five stations, each played by the script, the direct bot and the touch bot.
INSTANTIATE_TEST_SUITE_P(ScriptAndBot, LaterStations,
                         testing::Values(PlayCase{2, false}, PlayCase{2, true}, PlayCase{3, false},
                                         PlayCase{3, true}, PlayCase{4, false}, PlayCase{4, true},
                                         PlayCase{5, false}, PlayCase{5, true}, PlayCase{6, false},
                                         PlayCase{6, true}, PlayCase{2, true, true},
                                         PlayCase{3, true, true}, PlayCase{4, true, true},
                                         PlayCase{5, true, true}, PlayCase{6, true, true}),
                         [](const testing::TestParamInfo<PlayCase>& i) {
                             // touch is tested first because touch cases also set autoplay: {3,
                             // true, true} becomes TouchBotLevel3. Names must be unique within the
                             // suite.
                             return std::string(i.param.touch      ? "TouchBot"
                                                : i.param.autoplay ? "Bot"
                                                                   : "Script") +
                                    "Level" + std::to_string(i.param.level);
                         });

// The booth names the panel it paints and shows how far along it is, following the level's own
// count of arms and spraying time, as the committed script holds PAINT through all three.
TEST_F(LaterStations, ThePaintBoothsProgressFollowsThePaint) {
    Load(2);
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::ParseFile(Script(2), &script, &error)) << error;
    const auto* label =
        At("Levels/Paint/PaintProgress/Label").GetComponent<engine::TextLabel>();
    const auto* bar = At("Levels/Paint/PaintProgress/Bar").GetComponent<engine::Slider>();
    ASSERT_NE(label, nullptr);
    ASSERT_NE(bar, nullptr);
    // Indexed by armCount, the number of arms already finished: 1 means the left door is done and
    // the bonnet is being painted. The last text is for 3.
    const char* expected[] = {"Painting the left door: 1 of 3", "Painting the bonnet: 2 of 3",
                              "Painting the right door: 3 of 3", "Paint done: 3 of 3"};
    float furthest[3] = {0.0f, 0.0f, 0.0f};
    for (int f = 1; f <= 3000 && !Appreciated(); ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        const game::Level3& paint = Level<game::Level3>(2);
        // These bounds must hold before armCount is used as an index into expected.
        ASSERT_GE(paint.armCount, 0);
        ASSERT_LE(paint.armCount, 3);
        ASSERT_EQ(label->text, expected[paint.armCount]) << "frame " << f;
        // With all three arms done there is no current arm, and index 3 would lie past the end of
        // furthest; the full bar is checked after the loop instead.
        if (paint.armCount < 3) {
            EXPECT_NEAR(bar->Value(), paint.paintTime / game::Level3::kArmSeconds, 1e-5f);
            furthest[paint.armCount] = std::max(furthest[paint.armCount], bar->Value());
        }
    }
    ASSERT_TRUE(Appreciated());
    EXPECT_EQ(label->text, expected[3]);
    EXPECT_EQ(bar->Value(), 1.0f);
    // Each arm must have brought the bar near its end by itself, so a bar that only jumps to full
    // when the paint is done fails here.
    for (float f : furthest) EXPECT_GT(f, 0.9f) << "the bar fills as an arm sprays";
}

}  // namespace
