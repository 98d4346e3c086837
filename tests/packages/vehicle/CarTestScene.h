/*
 * Builds a small driving scene in one batch: a road, a car whose controller gets four wheels, and
 * four buttons. SetUp and Reset both go through BuildScene, which also sets the controller pointer
 * that Car() relies on. Button() looks its button up afresh by path on each call, and Steps() then
 * moves the scene on.
 */
#pragma once

#include <string>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "packages/vehicle/CarController.h"
#include "packages/vehicle/DrivingButton.h"
#include "tests/support/SceneFixture.h"

namespace vehicle_test {

using engine::Vec3;

/// A flat road (its top at y = 0) and a four-wheeled car of 1000 kg standing on it, facing +z,
/// with its on-screen driving buttons under "Controls". Frames are one fixed step each.
class CarScene : public testing_support::SceneFixture {
protected:
    void SetUp() override { BuildScene(); }

    /// A fresh runtime with the scene built again, for each case of a table.
    void Reset() {
        // Restart destroys the old runtime, so references taken earlier from Car() or Button()
        // must be fetched again after a Reset.
        Restart();
        BuildScene();
    }

    void BuildScene() {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& road = rt.CreateObject("Road");
            // The box is 1 high and centred on the object, so its top is at -0.5 + 0.5 = 0.
            road.SetPosition(Vec3(0, -0.5f, 0));
            road.AddComponent<engine::BoxCollider>().SetSize(Vec3(800, 1, 800));

            engine::SceneObject& car = rt.CreateObject("Car");
            car.SetPosition(Vec3(0, 0.75f, 0));
            auto& body = car.AddComponent<engine::RigidBody>();
            body.SetMass(1000.0f);
            auto& box = car.AddComponent<engine::BoxCollider>();
            // The box spans y from 0.75 + 0.25 - 0.3 = 0.7 to 1.3, which leaves 0.7 clear between
            // the body and the road.
            box.SetCenter(Vec3(0, 0.25f, 0));
            box.SetSize(Vec3(1.8f, 0.6f, 4.0f));
            controller = &car.AddComponent<vehicle::CarController>();
            const char* names[] = {"FrontLeft", "FrontRight", "RearLeft", "RearRight"};
            for (int i = 0; i < 4; ++i) {
                engine::SceneObject& visual = rt.CreateObject(names[i], &car);
                vehicle::Wheel w;
                // The index must follow the order of names: even is left, and the first two are
                // front. For i = 2, RearLeft, this gives (-0.8, 0, -1.3), powered and not steered.
                w.connection = Vec3(i % 2 == 0 ? -0.8f : 0.8f, 0.0f, i < 2 ? 1.3f : -1.3f);
                w.radius = 0.35f;
                w.steered = i < 2;
                w.powered = i >= 2;
                w.visual = &visual;
                visual.SetLocalPosition(w.connection);
                controller->wheels.push_back(w);
            }

            engine::SceneObject& controls = rt.CreateObject("Controls");
            using Kind = vehicle::DrivingButton::Kind;
            const std::pair<const char*, Kind> buttons[] = {{"Left", Kind::SteerLeft},
                                                            {"Right", Kind::SteerRight},
                                                            {"Brake", Kind::Brake},
                                                            {"Go", Kind::Accelerate}};
            for (const auto& [name, kind] : buttons) {
                rt.CreateObject(name, &controls)
                    .AddComponent<vehicle::DrivingButton>()
                    .SetKind(kind);
            }
        });
    }

    engine::SceneObject& Car() { return controller->Owner(); }
    vehicle::DrivingButton& Button(vehicle::DrivingButton::Kind kind) {
        return vehicle::DrivingButton::Find(*Rt().FindPath("Controls"), kind);
    }
    // At 0.02 s a frame, 50 steps make one second.
    void Steps(int n) { Frames(n, 0.02f); }

    vehicle::CarController* controller = nullptr;
};

}  // namespace vehicle_test
