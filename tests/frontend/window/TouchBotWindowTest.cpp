// The touch bot in the window, on the offscreen video driver: its fingers are SDL touch events
// in the queue the window polls, turned into drawing pixels by the window's own layout, and
// nothing else reaches the game.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "content/BuildOrder.h"
#include "engine/core/Log.h"
#include "frontend/window/WindowRunner.h"
#include "game/assembly/GamePlayManager.h"
#include "game/machines/CraneControls.h"

namespace {

namespace fs = std::filesystem;

constexpr float kFrame = 1.0f / 60.0f;

// Counts the bot's touch events as they are queued; keeps them all out of the queue when
// `drop` is set.
struct TouchLog {
    int downs = 0;
    int moves = 0;
    int ups = 0;
    bool drop = false;
    int dropped = 0;

    static bool IsBots(const SDL_Event& e) {
        return (e.type == SDL_FINGERDOWN || e.type == SDL_FINGERMOTION || e.type == SDL_FINGERUP) &&
               e.tfinger.touchId == frontend::WindowGame::kBotTouchDevice;
    }
    static int Watch(void* self, SDL_Event* e) {
        auto& log = *static_cast<TouchLog*>(self);
        if (!IsBots(*e)) return 1;
        log.downs += e->type == SDL_FINGERDOWN;
        log.moves += e->type == SDL_FINGERMOTION;
        log.ups += e->type == SDL_FINGERUP;
        return 1;
    }
    static int Filter(void* self, SDL_Event* e) {
        auto& log = *static_cast<TouchLog*>(self);
        if (!log.drop || !IsBots(*e)) return 1;
        ++log.dropped;
        return 0;
    }
};

class TouchBotWindow : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ::setenv("SDL_VIDEODRIVER", "offscreen", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    void SetUp() override {
        std::string tmpl = (fs::temp_directory_path() / "carfactory-touchbot-XXXXXX").string();
        dir = ::mkdtemp(tmpl.data());
        engine::Log::SetEchoToStderr(false);
        engine::Log::StartCapture();
    }
    void TearDown() override {
        SDL_DelEventWatch(&TouchLog::Watch, &touches);
        SDL_SetEventFilter(nullptr, nullptr);
        game.reset();
        engine::Log::SetEchoToStderr(true);
        fs::remove_all(dir);
    }
    // The welding station in a window of half the reference size, the bot playing by touch.
    void Open() {
        frontend::WindowOptions o;
        o.run.scene = "WeldingStation";
        o.run.dataDir = (dir / "data").string();
        o.run.autoplay = true;
        o.run.touch = true;
        o.fixedFrameTime = true;
        o.window.width = 640;
        o.window.height = 360;
        // Frames are played, not drawn, until a picture is asked for.
        o.screenshotPath = (dir / "shot.png").string();
        game = std::make_unique<frontend::WindowGame>(std::move(o));
        std::ostringstream err;
        ASSERT_EQ(game->Prepare(content::RegisterBuildOrder, err), 0) << err.str();
        std::string error;
        ASSERT_TRUE(game->Open(&error)) << error;
        SDL_AddEventWatch(&TouchLog::Watch, &touches);
        SDL_SetEventFilter(&TouchLog::Filter, &touches);
        game->Start();
    }
    int Welded() const {
        return engine::Log::CountCaptured(engine::LogLevel::Info, "of 3 finished");
    }
    engine::Quat ArmPose() {
        game::CraneControls* arm = game::GamePlayManager::Instance()->gpItems.roboticArm.Get();
        return arm->armBase.armTransform->Rotation() * arm->firstArm.armTransform->Rotation();
    }

    fs::path dir;
    std::unique_ptr<frontend::WindowGame> game;
    TouchLog touches;
};

TEST_F(TouchBotWindow, WeldsTheStationWithTouchEventsThroughTheWindowsQueue) {
    Open();
    int frames = 0;
    while (Welded() < 3 && frames < 1200) {
        ASSERT_TRUE(game->Step(kFrame)) << game->Bot().Failure();
        ++frames;
    }
    EXPECT_EQ(Welded(), 3) << "after " << frames << " frames";
    EXPECT_FALSE(game->Bot().Failed()) << game->Bot().Failure();
    EXPECT_GT(touches.downs, 3);
    EXPECT_GT(touches.moves, 0);
    EXPECT_GE(touches.ups, touches.downs - 1) << "every finger but the one on a stick let go";
    EXPECT_EQ(engine::Log::CountCaptured(engine::LogLevel::Error, ""), 0);
    std::string error;
    EXPECT_TRUE(game->SaveScreenshot((dir / "welded.png").string(), &error)) << error;
}

// With the bot's touch events kept out of the window's queue, it reaches nothing at all: the
// arm does not move, no weld is made, and it gives up saying its presses never arrived.
TEST_F(TouchBotWindow, WithoutTheQueueItsFingersReachNothing) {
    touches.drop = true;
    Open();
    ASSERT_TRUE(game->Step(kFrame));
    const engine::Quat pose = ArmPose();
    int frames = 1;
    while (game->Step(kFrame) && frames < 900) ++frames;
    EXPECT_EQ(Welded(), 0);
    EXPECT_TRUE(ArmPose() == pose);
    EXPECT_GT(touches.dropped, 0) << "it tried";
    EXPECT_EQ(touches.downs, 0);
    ASSERT_TRUE(game->Bot().Failed()) << "still playing after " << frames << " frames";
    EXPECT_LT(frames, 700);
    EXPECT_NE(game->Bot().Failure().find("a press there never reached it"), std::string::npos)
        << game->Bot().Failure();
    EXPECT_NE(game->Bot().Failure().find("of the 640x360 screen"), std::string::npos)
        << game->Bot().Failure();
    EXPECT_GT(engine::Log::CountCaptured(engine::LogLevel::Error, "a touch event was not queued"),
              0);
}

}  // namespace
