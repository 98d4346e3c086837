// The soft-lock hunt: every station played from where the bot left it after a seeded while,
// with random touch on the screen for a random number of frames, then handed to the direct bot
// and to the touch bot, each of which must finish it from there. A seed a bot cannot finish is
// a state a player may be stuck in; the seeds that once were are kept below with their causes.
// The long run (10 000 seeds a station) is bench/softlock.

#include <gtest/gtest.h>

#include <string>

#include "bot/Autoplay.h"
#include "bot/SoftLockHunt.h"
#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "content/GameplayScreen.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenPointer.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/WeldingParts.h"
#include "game/flow/MainMenu.h"
#include "tests/support/SceneFixture.h"

namespace {

// Seeds of the default pass: kShards shards of kSeedsPerShard seeds each, per station, so that
// ctest -j spreads them.
constexpr int kShards = 10;
constexpr int kSeedsPerShard = 10;

class SoftLockHunt : public testing_support::SceneFixture {
protected:
    // Plays one seed on a fresh runtime over the same data folder, handed to `bot`, and says
    // what went wrong: that a player was left unable to see where to go, or that the bot did
    // not finish.
    void Hunt(const bot::HuntStation& station, std::uint64_t seed, bot::HuntBot bot,
              const std::string& what) {
        Restart();
        content::RegisterBuildOrder(Rt());
        const int errorsBefore = Errors();
        const bot::HuntResult r = bot::HuntSeed(Rt(), station, seed, nullptr, bot);
        const std::string name = std::string(station.name) + " seed " + std::to_string(seed) +
                                 (bot == bot::HuntBot::Touch ? ", touch bot" : ", direct bot") +
                                 what;
        EXPECT_EQ(Errors(), errorsBefore) << name << ": content errors while playing";
        EXPECT_EQ(r.hiddenGoal, "") << name << ": at the handover a player could not see where to go";
        EXPECT_TRUE(r.finished) << name << ": not finished after " << r.leadFrames
                                << " frames of the bot, " << r.touchFrames << " of touch ("
                                << r.presses << " presses) and " << r.botFrames
                                << " of the bot; " << r.state
                                << (r.botFailure.empty() ? "" : "; " + r.botFailure);
    }
};

struct Shard {
    const bot::HuntStation* station;
    int shard;
};

class EveryStation : public SoftLockHunt, public testing::WithParamInterface<Shard> {};

TEST_P(EveryStation, BothBotsFinishWhateverRandomTouchLeft) {
    const Shard s = GetParam();
    for (int i = 0; i < kSeedsPerShard; ++i) {
        const auto seed = static_cast<std::uint64_t>(s.shard * kSeedsPerShard + i + 1);
        for (bot::HuntBot b : {bot::HuntBot::Direct, bot::HuntBot::Touch}) {
            Hunt(*s.station, seed, b, "");
        }
    }
}

std::vector<Shard> AllShards() {
    std::vector<Shard> shards;
    for (const bot::HuntStation& station : bot::HuntStations()) {
        for (int k = 0; k < kShards; ++k) shards.push_back({&station, k});
    }
    return shards;
}

INSTANTIATE_TEST_SUITE_P(Seeds, EveryStation, testing::ValuesIn(AllShards()),
                         [](const testing::TestParamInfo<Shard>& i) {
                             return std::string(i.param.station->name) + "_seeds" +
                                    std::to_string(i.param.shard * kSeedsPerShard + 1) + "to" +
                                    std::to_string((i.param.shard + 1) * kSeedsPerShard);
                         });

// Seeds that once were stuck, each with what was wrong; they play in every pass.
struct Kept {
    const char* station;
    std::uint64_t seed;
    const char* fault;
};

class KeptSeeds : public SoftLockHunt, public testing::WithParamInterface<Kept> {};

TEST_P(KeptSeeds, AreFinished) {
    const Kept k = GetParam();
    const bot::HuntStation* station = bot::FindHuntStation(k.station);
    ASSERT_NE(station, nullptr);
    for (bot::HuntBot b : {bot::HuntBot::Direct, bot::HuntBot::Touch}) {
        Hunt(*station, k.seed, b, std::string(" (") + k.fault + ")");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Faults, KeptSeeds,
    testing::Values(
        // The game: touching a weld point hid its marker for good, so a point the torch had
        // left (grazed, or mid-weld) could not be found again.
        Kept{"Level0", 28, "the second weld, left with its marker hidden"},
        Kept{"WeldingStation", 5, "a weld left with its marker hidden"},
        // The game: the gripper of an arm that had handed control on took the bonnet lowered
        // onto it on the lifter's hook, and the bonnet hung between the two for good.
        Kept{"Level1", 932, "the bonnet taken by the idle second arm"},
        Kept{"Level1", 4760, "the bonnet taken by the idle second arm"},
        // The bot: its look ahead at the arm's joints took a push against a joint's limit,
        // which turns nothing, for the best move, and pushed it for good.
        Kept{"Mission", 14, "the arm pushed against its first joint's limit"},
        Kept{"Level1", 27, "the fitting arm pushed against a joint's limit"},
        Kept{"WeldingStation", 10, "the welding arm pushed against a joint's limit"},
        // The bot: with the arm folded where no single push brings the tool nearer, it stood
        // still; it now turns the joints round to angles it looks for.
        Kept{"Mission", 259, "no single push helped the arm"},
        Kept{"Level1", 42, "no single push helped the fitting arm"},
        // The bot: a wrist turned off its rest carried the tool off the arm's line, where the
        // other three joints could not bring it onto the goal; the way round turns it too.
        Kept{"Level0", 304, "the welding arm's wrist turned, the torch held short of the point"},
        // The bot: a paused mission was never resumed.
        Kept{"Mission", 2, "the mission left paused"},
        // The bot: looking the mission over again with a part already on the tool head, it
        // found no part for the step (it looked under the part's stand only).
        Kept{"Mission", 7, "the step's part already on the tool head"},
        // The bot: it steered the lifter along the world's axes, but a lifter turned on its
        // turn stick travels along its own.
        Kept{"Level0", 183, "the lifter turned at the welding station"},
        Kept{"Level1", 180, "the lifter turned at the fitting station"},
        Kept{"Level3", 1, "the lifter turned at the windscreen station"},
        Kept{"Level4", 5, "the lifter turned at the tyre station"},
        // The bot: over a tyre's slot it lowered the lifter only once the tyre had stopped
        // swinging, and a tyre hooked on a turned lifter kept swinging; it goes down after 3 s.
        Kept{"Level4", 4488, "the tyre swinging over its slot"},
        Kept{"Level4", 4508, "the tyre swinging over its slot"},
        // The bot: a part that came down onto the car beside its slot (a tyre on the wing, a
        // bumper on the boot) or onto the floor just outside it lay there with the lifter all
        // the way down; it is taken up and brought down again from a little aside now.
        Kept{"Level4", 1477, "the tyre down on the wing"},
        Kept{"Level4", 5796, "the tyre down on the floor beside its slot"},
        Kept{"Level3", 7572, "the back bumper down on the boot"},
        // The bot: a car stopped against a barrier, or facing away from the finish, was driven
        // on into it for good; it now backs up a while first.
        Kept{"Level6", 2, "the car stopped against a barrier"},
        // The touch bot: with the arm's sticks switched off on CONTROLS it could not reach
        // them and gave up; CONTROLS is pressed again first now.
        Kept{"Level0", 10, "the arm's sticks switched off"},
        Kept{"WeldingStation", 3, "the arm's sticks switched off"}),
    [](const testing::TestParamInfo<Kept>& i) {
        return std::string(i.param.station) + "_seed" + std::to_string(i.param.seed);
    });

// The reported soft-lock, by hand: the bot welds the first point and three quarters of the
// second, takes its hands off, and a finger on the arm's left stick swings the torch off the
// point. The screen then shows the second weld's bar at a quarter, no weld button and no third
// point; the weld must still be findable, and finished from where it stopped.
TEST_F(SoftLockHunt, TheSecondWeldLeftAtAQuarterCanBeFoundAndFinished) {
    content::RegisterBuildOrder(Rt());
    game::MainMenu::selectedLevelIndex = 0;
    ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    auto& car = *Rt().FindPath(content::gameplay::kCar)->GetComponent<game::CarPartsController>();
    ASSERT_EQ(car.carChasisWeldingparts.size(), 3u);
    game::WeldingParts& second = *car.carChasisWeldingparts[1];
    game::WeldingParts& third = *car.carChasisWeldingparts[2];
    engine::Slider& bar = *second.weldingTimeSlider;
    engine::SceneObject& weldButton = *Rt().FindPath(content::paths::kWeldButton);

    {
        bot::Autoplay lead;
        for (int f = 0; f < 3000 && !(second.Owner().ActiveSelf() && bar.Value() <= 0.25f * bar.Max());
             ++f) {
            lead.BeforeFrame(Rt());
            Rt().Frame(1.0f / 60.0f);
        }
        lead.LetGo(Rt());
    }
    ASSERT_TRUE(second.Owner().ActiveSelf());
    ASSERT_LE(bar.Value(), 0.25f * bar.Max());
    ASSERT_GT(bar.Value(), 0.0f);
    ASSERT_TRUE(weldButton.ActiveSelf());

    // A thumb on the left stick, pushed sideways: the arm's base swings the torch away.
    const engine::UiLayout layout(engine::UiLayout::kReferenceSize);
    engine::ScreenPointer pointer;
    auto* stick = Rt().FindPath("Canvas/RoboticArmControls/LeftStick")->GetComponent<engine::Joystick>();
    ASSERT_NE(stick, nullptr);
    const engine::PixelRect r = layout.RectOf(*stick);
    pointer.Down(Rt(), layout, 1, r.Center());
    pointer.Move(Rt(), layout, 1, r.Center() + engine::Vec2(engine::ScreenPointer::StickTravel(r), 0));
    for (int f = 0; f < 30; ++f) Rt().Frame(1.0f / 60.0f);
    pointer.Up(Rt(), layout, 1, r.Center());
    for (int f = 0; f < 30; ++f) Rt().Frame(1.0f / 60.0f);

    // The picture reported: the bar at a quarter, no weld button, no third point.
    EXPECT_TRUE(second.Owner().ActiveSelf());
    EXPECT_TRUE(bar.Owner().ActiveInHierarchy());
    EXPECT_GT(bar.Value(), 0.0f);
    EXPECT_LE(bar.Value(), 0.25f * bar.Max());
    EXPECT_FALSE(weldButton.ActiveSelf());
    EXPECT_FALSE(third.Owner().ActiveSelf());
    // What a player needs to go on: the weld's marker shows where it waits.
    EXPECT_TRUE(second.partIndicatorParticles->ActiveInHierarchy())
        << "nothing on screen shows where the second weld waits";
    EXPECT_EQ(bot::HiddenGoal(Rt()), "");

    // Back on it, the weld goes on from the quarter and the third point comes.
    bot::Autoplay player;
    const float left = bar.Value();
    int frames = 0;
    while (!third.Owner().ActiveSelf() && frames < 600) {
        player.BeforeFrame(Rt());
        Rt().Frame(1.0f / 60.0f);
        ++frames;
    }
    EXPECT_TRUE(third.Owner().ActiveSelf());
    EXPECT_FALSE(second.Owner().ActiveSelf());
    EXPECT_LT(frames, 600);
    EXPECT_GT(left, 0.0f);
    EXPECT_EQ(Errors(), 0);
}

}  // namespace
