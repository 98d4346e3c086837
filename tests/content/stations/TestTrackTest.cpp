// The test drive's track: the drive ends as the car's nose passes under the chequered arch; the
// track keeps the car on it: driven off the ends and the sides of the road through the driving
// buttons, the car stays on solid ground inside the barriers; a car that leaves the track all
// the same, or that lies on its roof or its side, is put back on the road, facing along it, on
// its wheels, at rest.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/BuildOrder.h"
#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "engine/ui/Controls.h"
#include "frontend/headless/InputScript.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level7.h"
#include "packages/vehicle/CarController.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::SceneObject;
using engine::Vec3;

constexpr const char* kTrack = "Levels/TestDrive/Area/TestTrack";
constexpr const char* kArch = "Levels/TestDrive/Area/TestTrack/FinishArch";
constexpr const char* kAccelerate = "Canvas/VehicleControls/Accelerate";
// The barriers' inner faces in the track's frame, and the chassis object's height on the road.
constexpr float kInnerHalfWidth = 8.5f;
constexpr float kInnerHalfLength = 72.0f;
constexpr float kRoadHalfWidth = 4.5f;
constexpr float kCarHeight = 0.55f;

std::string ScriptPath(const char* name) {
    return std::string(CARFACTORY_SOURCE_DIR) + "/content/scripts/" + name;
}

bool Finite(const Vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

class TestTrack : public testing_support::SceneFixture {
protected:
    void SetUp() override { Load(); }

    void Load() {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = 6;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
        Frames(1);
        track = Rt().FindPath(kTrack);
        ASSERT_NE(track, nullptr);
        level = Rt().FindComponent<game::Level7>();
        ASSERT_NE(level, nullptr);
        car = level->carController.Get();
        ASSERT_NE(car, nullptr);
        ASSERT_TRUE(car->canControl);
    }

    /// The car's position in the track's frame: the road along +z, its top at y = 0.
    Vec3 OnTrack() const { return track->InverseTransformPoint(car->Position()); }

    frontend::InputScript Script(const char* name) {
        frontend::InputScript script;
        std::string error;
        EXPECT_TRUE(frontend::InputScript::ParseFile(ScriptPath(name), &script, &error)) << error;
        return script;
    }

    /// How far the front of the car's body lies ahead of its position.
    float Nose() const {
        const auto* box = car->Owner().GetComponent<engine::BoxCollider>();
        return box->Center().z + box->Size().z / 2;
    }

    SceneObject* track = nullptr;
    game::Level7* level = nullptr;
    vehicle::CarController* car = nullptr;
};

// Flat out with the committed script, and at a crawl (the accelerator held only while the car
// is slower than 1.5 units a second), the drive ends in the frame in which the car's nose
// passes under the arch: in the frame before it was short of the arch.
TEST_F(TestTrack, TheDriveEndsAsTheCarsNosePassesUnderTheArch) {
    for (const bool crawl : {false, true}) {
        SCOPED_TRACE(crawl ? "at a crawl" : "flat out");
        Restart();
        Load();
        const float arch = track->InverseTransformPoint(Rt().FindPath(kArch)->Position()).z;
        frontend::InputScript script = Script("gameplay_level6.txt");
        float nose = OnTrack().z + Nose();
        bool held = false;
        int frame = 0;
        for (int f = 1; f <= 6000 && !level->isGameOver; ++f) {
            if (crawl) {
                const bool slow = car->ForwardSpeed() < 1.5f;
                if (slow != held) {
                    ASSERT_EQ(engine::UiEvents::Press(Rt(), kAccelerate, slow),
                              engine::UiResult::Done);
                    held = slow;
                }
            } else {
                script.Apply(Rt(), static_cast<std::uint64_t>(f));
            }
            Rt().Frame(1.0f / 60.0f);
            ASSERT_TRUE(level->isGameOver || OnTrack().z + Nose() < arch + 0.05f)
                << "past the arch at frame " << f << " and the drive goes on";
            if (!level->isGameOver) nose = OnTrack().z + Nose();
            frame = f;
        }
        ASSERT_TRUE(level->isGameOver) << "the drive never ends";
        EXPECT_LT(nose, arch) << "the frame before it ended, at frame " << frame;
        EXPECT_GE(OnTrack().z + Nose(), arch - 0.05f) << "ended short of the arch";
        EXPECT_NEAR(OnTrack().x, 0.0f, 0.5f);
    }
}

class TestTrackDrive : public TestTrack, public testing::WithParamInterface<const char*> {};

// Long after each button press of the script, the car is still on the ground between the
// barriers, upright and finite.
TEST_P(TestTrackDrive, KeepsTheCarInsideTheBarriers) {
    frontend::InputScript script = Script(GetParam());
    float nearestBarrier = 1e9f;
    for (int f = 1; f <= 6000; ++f) {
        script.Apply(Rt(), static_cast<std::uint64_t>(f));
        Rt().Frame(1.0f / 60.0f);
        const Vec3 at = OnTrack();
        ASSERT_TRUE(Finite(at)) << "frame " << f;
        ASSERT_LE(std::abs(at.x), kInnerHalfWidth) << "frame " << f;
        ASSERT_LE(std::abs(at.z), kInnerHalfLength) << "frame " << f;
        ASSERT_GT(at.y, 0.2f) << "frame " << f;
        ASSERT_LT(at.y, 2.0f) << "frame " << f;
        ASSERT_GT(car->Up().y, 0.8f) << "frame " << f;
        nearestBarrier = std::min({nearestBarrier, kInnerHalfWidth - std::abs(at.x),
                                   kInnerHalfLength - std::abs(at.z)});
    }
    // The script did drive the car up to a barrier.
    EXPECT_LT(nearestBarrier, 3.0f);
    EXPECT_EQ(Errors(), 0);
}

INSTANTIATE_TEST_SUITE_P(CommittedScripts, TestTrackDrive,
                         testing::Values("test_drive_off_the_end.txt",
                                         "test_drive_off_the_sides.txt"),
                         [](const testing::TestParamInfo<const char*>& i) {
                             return i.index == 0 ? std::string("OffTheEnds")
                                                 : std::string("OffTheSides");
                         });

// With the barriers and the ground taken away, the same drives leave the track: each time the
// car falls below the floor or runs out of the track's bounds it is put back on the road's
// middle where it left, facing along the road, at rest; it never falls far.
TEST_F(TestTrack, PutsACarThatLeavesTheTrackBackOnTheRoad) {
    struct Case {
        const char* what;
        const char* script;
        std::vector<const char*> removed;
    };
    const Case cases[] = {
        {"out of bounds off both ends", "test_drive_off_the_end.txt", {"Barriers"}},
        {"falling off both ends", "test_drive_off_the_end.txt", {"Barriers", "Field"}},
        {"falling off the sides", "test_drive_off_the_sides.txt", {"Barriers", "Field"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Load();
        for (const char* path : c.removed) {
            SceneObject* o = track->FindChild(path);
            ASSERT_NE(o, nullptr) << path;
            o->SetActive(false);
        }
        frontend::InputScript script = Script(c.script);
        int putBack = 0;
        Vec3 last = OnTrack();
        for (int f = 1; f <= 3000; ++f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
            Rt().Frame(1.0f / 60.0f);
            const Vec3 at = OnTrack();
            ASSERT_TRUE(Finite(at)) << "frame " << f;
            ASSERT_GT(at.y, -5.0f) << "frame " << f;
            ASSERT_LE(std::abs(at.x), kInnerHalfWidth + 3.0f) << "frame " << f;
            ASSERT_LE(std::abs(at.z), kInnerHalfLength + 3.0f) << "frame " << f;
            if (glm::distance(at, last) > 1.5f) {
                // A jump no drive makes in a frame: the car was put back.
                ++putBack;
                EXPECT_NEAR(at.x, 0.0f, 1e-3f) << "frame " << f;
                EXPECT_NEAR(at.y, kCarHeight, 1e-3f) << "frame " << f;
                EXPECT_LE(std::abs(at.z), 66.0f + 1e-3f) << "frame " << f;
                EXPECT_GT(glm::dot(car->Owner().Forward(), track->Forward()), 0.999f);
                EXPECT_GT(car->Up().y, 0.999f);
                const auto* body = car->Owner().GetComponent<engine::RigidBody>();
                EXPECT_LT(glm::length(body->Velocity()), 1e-3f) << "frame " << f;
                EXPECT_LT(glm::length(body->AngularVelocity()), 1e-3f) << "frame " << f;
            }
            last = at;
        }
        EXPECT_GT(putBack, 0) << "the car never left";
        // Where it stands now it can drive on: on the road or beside it, above the floor.
        EXPECT_LE(std::abs(OnTrack().x), kRoadHalfWidth + 4.0f);
        EXPECT_EQ(Errors(), 0);
    }
}

// A car that lies on its roof or its side inside the barriers is put back on its wheels on the
// road's middle where it lies, facing along the road, at rest, once it has lain so for 1.5 s;
// the committed script's accelerator then drives it on to the finish. A car that only tips, and
// falls back on its wheels by itself, is left to it.
TEST_F(TestTrack, PutsACarOnItsRoofOrItsSideBackOnItsWheels) {
    struct Case {
        const char* what;
        Vec3 at;       // where it is laid, in the track's frame
        Vec3 euler;    // how, in the track's frame
        float backAt;  // where along the road it is put back; NaN: it is never put back
    };
    const float never = std::nanf("");
    const Case cases[] = {
        {"on its roof on the road", {2.0f, 1.3f, -40.0f}, {0, 30, 180}, -40.0f},
        {"on its side by the left barrier", {-7.0f, 1.0f, -20.0f}, {0, 0, 90}, -20.0f},
        {"on its roof near the start's barrier", {0.0f, 1.3f, -70.0f}, {0, 0, 180}, -66.0f},
        {"tipped on two wheels", {0.0f, 1.0f, -50.0f}, {0, 0, 35}, never},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        Load();
        car->PlaceAt(track->TransformPoint(c.at),
                     track->Rotation() * engine::Quat(glm::radians(c.euler)));
        frontend::InputScript script = Script("test_drive_righted.txt");
        int putBackAt = 0;
        Vec3 last = OnTrack();
        for (int f = 1; f <= 900 && !level->isGameOver; ++f) {
            script.Apply(Rt(), static_cast<std::uint64_t>(f));
            Rt().Frame(1.0f / 60.0f);
            const Vec3 at = OnTrack();
            ASSERT_TRUE(Finite(at)) << "frame " << f;
            // A jump no drive makes in a frame (top speed is 25 units a second): put back.
            if (putBackAt == 0 && glm::distance(at, last) > 1.2f) {
                putBackAt = f;
                EXPECT_NEAR(at.x, 0.0f, 1e-3f);
                EXPECT_NEAR(at.y, kCarHeight, 1e-3f);
                EXPECT_NEAR(at.z, c.backAt, 0.5f);
                EXPECT_GT(glm::dot(car->Owner().Forward(), track->Forward()), 0.999f);
                EXPECT_GT(car->Up().y, 0.999f);
                const auto* body = car->Owner().GetComponent<engine::RigidBody>();
                EXPECT_LT(glm::length(body->Velocity()), 1e-3f);
                EXPECT_LT(glm::length(body->AngularVelocity()), 1e-3f);
            }
            last = at;
        }
        if (std::isnan(c.backAt)) {
            EXPECT_EQ(putBackAt, 0) << "put back at frame " << putBackAt;
        } else {
            // It fell, came to lie, and lay so for 1.5 s: not before.
            EXPECT_GE(putBackAt, 90);
            EXPECT_LE(putBackAt, 200);
        }
        EXPECT_TRUE(level->isGameOver) << "it never drove on to the finish";
        EXPECT_GT(car->Up().y, 0.99f);
        EXPECT_EQ(Errors(), 0);
    }
}

}  // namespace
