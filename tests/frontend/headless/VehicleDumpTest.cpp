#include <gtest/gtest.h>

#include <sstream>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "frontend/headless/Dump.h"
#include "frontend/headless/InputScript.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"
#include "tests/support/SceneFixture.h"

namespace {

using Json = nlohmann::ordered_json;

class VehicleDump : public testing_support::SceneFixture {
protected:
    const Json& ObjectAt(const Json& dump, const std::string& path) {
        for (const Json& o : dump["objects"]) {
            if (o["path"] == path) return o;
        }
        static const Json none;
        ADD_FAILURE() << "no " << path << " in the dump";
        return none;
    }
};

// A script drives through the on-screen buttons, and the dump shows what they hold and what
// the car makes of it.
TEST_F(VehicleDump, ScriptedButtonsReachTheCarAndShowInTheDump) {
    Build([&](engine::Runtime& rt) {
        engine::SceneObject& car = rt.CreateObject("Car");
        car.AddComponent<engine::RigidBody>().SetKinematic(true);
        car.AddComponent<engine::BoxCollider>();
        auto& controller = car.AddComponent<vehicle::CarController>();
        controller.canControl = true;
        vehicle::Wheel rear;
        rear.powered = true;
        controller.wheels = {rear};
        engine::SceneObject& controls = rt.CreateObject("Controls");
        auto& go = rt.CreateObject("Go", &controls).AddComponent<vehicle::DrivingButton>();
        go.SetImageEnabled(true);
        rt.CreateObject("Left", &controls)
            .AddComponent<vehicle::DrivingButton>()
            .SetKind(vehicle::DrivingButton::Kind::SteerLeft);
    });
    std::istringstream in(
        "1 hold Controls/Go\n"
        "1 hold Controls/Left   # no image: not there for touches\n"
        "1 press SteerLeft\n");
    frontend::InputScript script;
    std::string error;
    ASSERT_TRUE(frontend::InputScript::Parse(in, &script, &error)) << error;
    script.Apply(Rt(), 1);
    Frames(30, 0.02f);
    EXPECT_EQ(Infos("input line 2: Controls/Left not reached: the object is inactive"), 1);

    const Json dump = frontend::DumpScene(Rt());
    const Json& car = ObjectAt(dump, "Car")["car"];
    EXPECT_EQ(car["canControl"], true);
    EXPECT_EQ(car["throttle"], 1.0);
    EXPECT_EQ(car["steering"], -1.0) << "the virtual button steers without its on-screen button";
    EXPECT_GT(car["rpm"].get<double>(), 800.0) << "the lifted wheel spins up";
    const Json& go = ObjectAt(dump, "Controls/Go")["ui"];
    EXPECT_EQ(go["pressed"], true);
    EXPECT_EQ(go["held"], true);
    EXPECT_EQ(go["image"], true);
    EXPECT_FALSE(go.contains("shown"));
    const Json& left = ObjectAt(dump, "Controls/Left")["ui"];
    EXPECT_EQ(left["pressed"], false);
    EXPECT_EQ(left["image"], false);
    EXPECT_EQ(left["shown"], false);
}

}  // namespace
