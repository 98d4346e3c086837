// What each screen shows a player, tried as a player tries it: through the screen's hit test
// (engine::ControlAt) and pointer presses, drags and releases at screen positions
// (engine::ScreenPointer), on the real scenes of the build order.

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "content/BuildOrder.h"
#include "content/GamePlayScene.h"
#include "content/GameplayScreen.h"
#include "engine/ui/Controls.h"
#include "engine/ui/ScreenLayout.h"
#include "engine/ui/ScreenPointer.h"
#include "frontend/headless/InputScript.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level4.h"
#include "game/machines/CraneLifterScript.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec2;
using engine::Vec3;

std::string ScriptPath(const std::string& name) {
    return std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/" + name;
}

class Screens : public testing_support::SceneFixture {
protected:
    void LoadGamePlay(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
    }
    SceneObject& At(const std::string& path) {
        SceneObject* o = Rt().FindPath(path);
        if (o == nullptr) throw std::runtime_error("no object " + path);
        return *o;
    }
    template <class T>
    T& Control(const std::string& path) {
        T* c = At(path).GetComponent<T>();
        if (c == nullptr) throw std::runtime_error("no such control at " + path);
        return *c;
    }
    // What a press at the centre of `control` reaches.
    engine::UIControl* ReachedAtCentre(const engine::UIControl& control) {
        return engine::ControlAt(Rt(), layout, layout.RectOf(control).Center());
    }
    // Presses the stick at its centre, pushes it to `value` (each axis -1..1) and holds it
    // there for `frames` frames, then lets go.
    void PushStick(const engine::Joystick& stick, Vec2 value, int frames) {
        const engine::PixelRect r = layout.RectOf(stick);
        const Vec2 to = r.Center() + value * engine::ScreenPointer::StickTravel(r);
        pointer.Down(Rt(), layout, engine::ScreenPointer::kMouse, r.Center());
        pointer.Move(Rt(), layout, engine::ScreenPointer::kMouse, to);
        Frames(frames);
        pointer.Up(Rt(), layout, engine::ScreenPointer::kMouse, to);
        Frames(1);
    }

    const engine::UiLayout layout{engine::UiLayout::kReferenceSize};
    engine::ScreenPointer pointer;
};

// --- the lifter's sticks at the windscreen-and-bumpers and tyre stations ---------------------

TEST_F(Screens, AtThePartsStationsTheLifterSticksShowAndDriveTheLifterAndTheArmSticksAreGone) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        LoadGamePlay(level);
        Frames(2);
        auto* station = dynamic_cast<game::Level4*>(
            game::GamePlayManager::Instance()->levelManager[static_cast<std::size_t>(level)].Get());
        ASSERT_NE(station, nullptr);
        SceneObject& lifter = *station->chainLifter;

        for (const char* arm :
             {"Canvas/RoboticArmControls/LeftStick", "Canvas/RoboticArmControls/RightStick"}) {
            auto& stick = Control<engine::Joystick>(arm);
            EXPECT_NE(ReachedAtCentre(stick), &stick) << arm << " takes the pointer";
        }

        // Each way of each stick moves the lifter: travel across and along, hoist down, turn.
        struct Push {
            const char* stick;
            Vec2 value;
            bool turns;
        };
        for (const Push& p : {Push{"Canvas/RightJoyStick/Travel", {1, 0}, false},
                              Push{"Canvas/RightJoyStick/Travel", {0, 1}, false},
                              Push{"Canvas/RightJoyStick/TurnAndHoist", {0, -1}, false},
                              Push{"Canvas/RightJoyStick/TurnAndHoist", {1, 0}, true}}) {
            SCOPED_TRACE(std::string(p.stick) + " to " + std::to_string(p.value.x) + "," +
                         std::to_string(p.value.y));
            auto& stick = Control<engine::Joystick>(p.stick);
            ASSERT_EQ(ReachedAtCentre(stick), &stick) << "the pointer does not reach the stick";
            const Vec3 at = lifter.Position();
            const float heading = lifter.EulerAngles().y;
            PushStick(stick, p.value, 20);
            if (p.turns) {
                EXPECT_GT(std::abs(lifter.EulerAngles().y - heading), 5.0f);
            } else {
                EXPECT_GT(glm::distance(lifter.Position(), at), 0.5f);
            }
            EXPECT_EQ(stick.Stick(), Vec2(0.0f)) << "letting go centres the stick";
        }
        EXPECT_EQ(Errors(), 0);
    }
}

TEST_F(Screens, ThePartsStationsPlayToTheirEndOnTheLifterSticksAlone) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Restart();
        frontend::InputScript script;
        std::string error;
        ASSERT_TRUE(frontend::InputScript::ParseFile(
            ScriptPath("gameplay_level" + std::to_string(level) + "_sticks.txt"), &script, &error))
            << error;
        LoadGamePlay(level);
        bool done = false;
        for (std::uint64_t f = 1; f <= 4600 && !done; ++f) {
            script.Apply(Rt(), f);
            Rt().Frame(1.0f / 60.0f);
            done = At(content::gameplay::kAppreciation).ActiveSelf();
        }
        EXPECT_TRUE(done) << "the station never ends";
        EXPECT_EQ(script.UnreachedCount(), 0u) << "a stick command did not reach its stick";
        EXPECT_EQ(Errors(), 0);
    }
}

}  // namespace
