#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "content/BuildOrder.h"
#include "content/CarModel.h"
#include "content/GamePlayScene.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/GamePlayManager.h"
#include "game/flow/MainMenu.h"
#include "game/levels/Level4.h"
#include "packages/vehicle/CarController.h"
#include "tests/support/SceneFixture.h"

// The loose parts on the racks, stands and trolleys are the car's own parts: a part fitted
// looks like the part that was carried to it.
namespace {

using engine::MeshRenderer;
using engine::SceneObject;

class LooseParts : public testing_support::SceneFixture {
protected:
    void Load(int level) {
        content::RegisterBuildOrder(Rt());
        game::MainMenu::selectedLevelIndex = level;
        ASSERT_TRUE(Rt().LoadSceneNow("GamePlay"));
        Frames(2);
    }
    game::CarOriginalParts& Car() {
        return Rt().FindPath(content::gameplay::kCar)->GetComponent<game::CarPartsController>()
            ->carParts;
    }
    // The drawn part of a loose part: its own renderer, or its "Model" child's.
    static const SceneObject& Drawn(const game::Pickables& part) {
        const SceneObject& o = part.Owner();
        if (o.GetComponent<MeshRenderer>() != nullptr) return o;
        for (const SceneObject* c : o.Children()) {
            if (c->Name() == "Model") return *c;
        }
        ADD_FAILURE() << o.Path() << " draws nothing";
        return o;
    }
    static std::vector<std::string> Names(const MeshRenderer& r) {
        std::vector<std::string> names;
        for (std::size_t i = 0; i < r.MaterialCount(); ++i) names.push_back(r.SharedMaterialAt(i)->name);
        return names;
    }
    // The same shape in the same materials, on the object and on its drawn children.
    static void ExpectSameLook(const SceneObject& fitted, const SceneObject& loose) {
        const auto* a = fitted.GetComponent<MeshRenderer>();
        const auto* b = loose.GetComponent<MeshRenderer>();
        ASSERT_TRUE(a != nullptr && b != nullptr) << fitted.Path() << " / " << loose.Path();
        EXPECT_EQ(a->mesh->Vertices(), b->mesh->Vertices()) << fitted.Path();
        EXPECT_EQ(a->mesh->SubMeshes().size(), b->mesh->SubMeshes().size()) << fitted.Path();
        EXPECT_EQ(Names(*a), Names(*b)) << fitted.Path() << " / " << loose.Path();
        for (const SceneObject* c : fitted.Children()) {
            if (c->GetComponent<MeshRenderer>() == nullptr) continue;
            const SceneObject* match = nullptr;
            for (const SceneObject* d : loose.Children()) {
                if (d->Name() == c->Name()) match = d;
            }
            ASSERT_NE(match, nullptr) << "no " << c->Name() << " on " << loose.Path();
            ExpectSameLook(*c, *match);
        }
    }
    const game::CarParts& SlotNamed(const std::string& name) {
        game::CarOriginalParts& p = Car();
        for (const auto* slot : {&p.leftDoor, &p.rightDoor, &p.bonat, &p.frontBumber, &p.backBumber,
                                 &p.windScreen, &p.frontleftTyre, &p.frontRightTyre,
                                 &p.backlefttyre, &p.backRightTyre}) {
            if ((*slot)->partName == name) return **slot;
        }
        throw std::runtime_error("no slot " + name);
    }
};

TEST_F(LooseParts, TheDoorsAndTheBonnetAtTheFittingStationAreTheCarsOwn) {
    Load(1);
    const auto* controller =
        Rt().FindPath(content::gameplay::kCar)->GetComponent<game::CarPartsController>();
    ASSERT_EQ(controller->carPartsPickAbles.size(), 3u);
    for (const auto& part : controller->carPartsPickAbles) {
        SCOPED_TRACE(part->partName);
        ExpectSameLook(*SlotNamed(part->partName).originalPart, Drawn(*part));
    }
}

TEST_F(LooseParts, TheWindscreenBumpersAndTyresOnTheRacksAreTheCarsOwn) {
    for (int level : {3, 4}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        auto& level4 = dynamic_cast<game::Level4&>(
            *game::GamePlayManager::Instance()->levelManager[static_cast<std::size_t>(level)]);
        ASSERT_FALSE(level4.carPartsPickAbles.empty());
        for (const auto& part : level4.carPartsPickAbles) {
            SCOPED_TRACE(part->partName);
            ExpectSameLook(*SlotNamed(part->partName).originalPart, Drawn(*part));
        }
    }
}

// The test bench and the test drive show the same car, the lofted one, not a car of its own:
// with its engine under the bonnet, open at the bench and shut on the road.
TEST_F(LooseParts, TheBenchAndTheDriveShowTheLoftedCarWithItsEngine) {
    for (int level : {5, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        auto* car = Rt().FindComponent<vehicle::CarController>();
        ASSERT_NE(car, nullptr);
        const std::string look = car->Owner().Path() + "/Body";
        for (const char* part : {"/Body/Shell", "/Glass", "/Engine", "/Interior"}) {
            SceneObject* o = Rt().FindPath(look + part);
            ASSERT_NE(o, nullptr) << part;
            EXPECT_TRUE(o->ActiveInHierarchy()) << part;
        }
        const float lift = Rt().FindPath(look + "/Body/Bonnet")->Position().y -
                           Rt().FindPath(look + "/Engine")->Position().y;
        if (level == 5) {
            EXPECT_GT(lift, 0.6f);
        } else {
            EXPECT_LT(lift, 0.4f);
        }
    }
}

// The bench and the drive run on the car's own wheels: the tyres and rims the tyre station fits,
// where its slots hold them and of their size, the front ones steering and the back ones
// driving. On the road they stand where the car model has them; driven through the on-screen
// buttons, the front tyres point into the turn and all four roll.
TEST_F(LooseParts, TheBenchAndTheDriveRunOnTheCarsOwnWheels) {
    for (int level : {5, 6}) {
        SCOPED_TRACE("level " + std::to_string(level));
        Load(level);
        auto* car = Rt().FindComponent<vehicle::CarController>();
        ASSERT_NE(car, nullptr);
        game::CarOriginalParts& parts = Car();
        // The controller's wheels in the car model's order: front left, back left, front right,
        // back right.
        const game::CarParts* slots[] = {parts.frontleftTyre.Get(), parts.backlefttyre.Get(),
                                         parts.frontRightTyre.Get(), parts.backRightTyre.Get()};
        ASSERT_EQ(car->wheels.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(slots[i]->partName);
            const vehicle::Wheel& w = car->wheels[i];
            const SceneObject& fitted = *slots[i]->originalPart;
            const SceneObject* visual = w.visual.Get();
            ASSERT_NE(visual, nullptr);
            EXPECT_EQ(visual->Name(), fitted.Name());
            EXPECT_NE(visual->Path().find(car->Owner().Path() + "/Body/"), std::string::npos);
            using Pair = std::pair<const SceneObject*, const SceneObject*>;
            for (const auto& [a, b] :
                 {Pair{visual, &fitted}, Pair{&visual->Child(0), &fitted.Child(0)}}) {
                EXPECT_EQ(a->GetComponent<MeshRenderer>()->mesh->Vertices(),
                          b->GetComponent<MeshRenderer>()->mesh->Vertices())
                    << a->Path();
            }
            EXPECT_NEAR(w.radius, content::car::kWheelRadius, 1e-4f);
            const engine::Vec3 slot = fitted.LocalPosition();
            EXPECT_NEAR(w.connection.x, slot.x, 1e-4f);
            EXPECT_NEAR(w.connection.z, slot.z, 1e-4f);
            EXPECT_EQ(w.steered, slot.z > 0.0f);
            EXPECT_EQ(w.powered, slot.z < 0.0f);
        }
        if (level == 5) continue;

        Frames(120);
        std::vector<engine::Quat> standing;
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(slots[i]->partName);
            const SceneObject& visual = *car->wheels[i].visual;
            EXPECT_TRUE(car->WheelOnGround(static_cast<int>(i)));
            EXPECT_LT(
                glm::distance(visual.LocalPosition(), slots[i]->originalPart->LocalPosition()),
                0.01f);
            standing.push_back(visual.LocalRotation());
        }
        for (const char* button :
             {"Canvas/VehicleControls/SteerLeft", "Canvas/VehicleControls/Accelerate"}) {
            ASSERT_EQ(engine::UiEvents::Press(Rt(), button, true), engine::UiResult::Done)
                << button;
        }
        Frames(40);
        EXPECT_GT(car->ForwardSpeed(), 1.0f);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(slots[i]->partName);
            const SceneObject& visual = *car->wheels[i].visual;
            // The tyre's axle (its own y), seen from the chassis and taken towards +x.
            engine::Vec3 axle =
                glm::inverse(car->Owner().Rotation()) * visual.Rotation() * engine::kUp;
            if (axle.x < 0.0f) axle = -axle;
            const float yaw = std::atan2(-axle.z, axle.x) * 57.29578f;
            EXPECT_NEAR(yaw, car->wheels[i].steered ? -car->maxSteerAngle : 0.0f, 1.0f);
            EXPECT_LT(std::abs(glm::dot(standing[i], visual.LocalRotation())), 0.9999f)
                << "the tyre rolls";
        }
    }
}

// The nearest thing drawn, other than glass, that the sight line from `eye` to `target` meets
// among `renderers`, or null.
const MeshRenderer* FirstSeen(const std::vector<MeshRenderer*>& renderers, const engine::Vec3& eye,
                              const engine::Vec3& target) {
    const engine::Vec3 dir = target - eye;
    const MeshRenderer* nearest = nullptr;
    float nearestT = 1.0f;
    for (const MeshRenderer* r : renderers) {
        if (!r->IsActiveAndEnabled() || !r->mesh) continue;
        const engine::Mesh& mesh = *r->mesh;
        const engine::Mat4 world = r->Owner().LocalToWorld();
        const auto& subs = mesh.SubMeshes();
        for (std::size_t sub = 0; sub < subs.size(); ++sub) {
            const engine::Material* m = r->SharedMaterialAt(std::min(sub, r->MaterialCount() - 1));
            if (m != nullptr && m->name == "Glass") continue;
            for (std::size_t i = subs[sub].start; i + 2 < subs[sub].start + subs[sub].count;
                 i += 3) {
                engine::Vec3 p[3];
                for (int k = 0; k < 3; ++k) {
                    p[k] = engine::Vec3(world *
                                        glm::vec4(mesh.Vertices()[mesh.Triangles()[i + k]], 1.0f));
                }
                // The segment against the triangle.
                const engine::Vec3 e1 = p[1] - p[0], e2 = p[2] - p[0];
                const engine::Vec3 h = glm::cross(dir, e2);
                const float a = glm::dot(e1, h);
                if (std::abs(a) < 1e-9f) continue;
                const engine::Vec3 q = eye - p[0];
                const float u = glm::dot(q, h) / a;
                const engine::Vec3 c = glm::cross(q, e1);
                const float v = glm::dot(dir, c) / a;
                const float t = glm::dot(e2, c) / a;
                if (u >= 0 && v >= 0 && u + v <= 1 && t > 0 && t < nearestT) {
                    nearestT = t;
                    nearest = r;
                }
            }
        }
    }
    return nearest;
}

// What the bench's camera and the drive's chase camera show of the car: at the bench the
// engine under the open bonnet and the steering wheel through the windscreen, on the road the
// seats through the rear window, each in view, the sight line to a point inside it meeting
// nothing drawn but glass before it.
TEST_F(LooseParts, TheCamerasSeeTheEngineUnderTheBonnetAndTheCabinThroughTheGlass) {
    struct Sight {
        const char* what;
        const char* part;  // under the car's look
        engine::Vec3 at;   // inside it, in the part's space
    };
    struct Case {
        int level;
        const char* camera;
        std::vector<Sight> sights;
    };
    const Case cases[] = {
        {5,
         "Levels/TestBench/Area/RpmView",
         {{"the air filter on the engine", "/Engine", {0.05f, 0.235f, -0.02f}},
          {"the cam cover beside it", "/Engine", {-0.15f, 0.165f, 0.1f}},
          {"the steering wheel's rim", "/Fittings", {-0.38f, 1.133f, 0.226f}}}},
        {6,
         "Levels/TestDrive/ChaseCamera",
         {{"the left headrest", "/Interior", {-0.38f, 1.2f, -0.41f}},
          {"the right headrest", "/Interior", {0.38f, 1.2f, -0.41f}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        Load(c.level);
        Frames(60);
        auto* car = Rt().FindComponent<vehicle::CarController>();
        ASSERT_NE(car, nullptr);
        const SceneObject* eye = Rt().FindPath(c.camera);
        ASSERT_NE(eye, nullptr);
        ASSERT_TRUE(eye->ActiveInHierarchy());
        const auto* camera = eye->GetComponent<engine::Camera>();
        ASSERT_NE(camera, nullptr);
        // Everything the level shows: the car and the station's own things around it.
        const std::vector<MeshRenderer*> drawn =
            Rt().FindPath(c.level == 5 ? "Levels/TestBench" : "Levels/TestDrive")
                ->GetComponentsInChildren<MeshRenderer>();
        const std::string look = car->Owner().Path() + "/Body";
        for (const Sight& sight : c.sights) {
            SCOPED_TRACE(sight.what);
            const SceneObject* part = Rt().FindPath(look + sight.part);
            ASSERT_NE(part, nullptr);
            const engine::Vec3 target = part->TransformPoint(sight.at);
            const engine::Vec3 to = glm::normalize(target - eye->Position());
            EXPECT_GT(glm::dot(to, eye->Forward()),
                      std::cos(0.5f * camera->fieldOfView * 0.0174533f))
                << "out of view";
            const MeshRenderer* seen = FirstSeen(drawn, eye->Position(), target);
            const std::vector<MeshRenderer*> own = part->GetComponentsInChildren<MeshRenderer>();
            EXPECT_NE(std::find(own.begin(), own.end(), seen), own.end())
                << "seen instead: " << (seen != nullptr ? seen->Owner().Path() : "nothing");
        }
    }
}

// The bench's camera looks past the car at the end of the line behind it: the ENGINE TEST
// board over the bench and the finished cars coming to it are in its view, the car and the
// bench's own things hiding neither.
TEST_F(LooseParts, TheBenchsCameraLooksPastTheCarAtItsBoardAndTheLine) {
    Load(5);
    Frames(60);
    const SceneObject* eye = Rt().FindPath("Levels/TestBench/Area/RpmView");
    ASSERT_NE(eye, nullptr);
    ASSERT_TRUE(eye->ActiveInHierarchy());
    const auto* camera = eye->GetComponent<engine::Camera>();
    ASSERT_NE(camera, nullptr);
    const SceneObject* dressing = Rt().FindPath("Levels/TestBench/Dressing");
    ASSERT_NE(dressing, nullptr);
    const auto* drawn = dressing->GetComponent<MeshRenderer>();
    ASSERT_TRUE(drawn != nullptr && drawn->mesh);
    const std::vector<MeshRenderer*> level =
        Rt().FindPath("Levels/TestBench")->GetComponentsInChildren<MeshRenderer>();
    struct Sight {
        const char* what;
        engine::Vec3 at;  // in the dressing's frame
    };
    const Sight sights[] = {
        {"the middle of the ENGINE TEST board", {-7.0f, 4.1f, 5.6f}},
        {"the car next to come off the line", {-10.0f, 1.5f, 5.5f}},
        {"and the one after it", {-10.0f, 1.5f, 10.5f}},
    };
    for (const Sight& sight : sights) {
        SCOPED_TRACE(sight.what);
        const engine::Vec3 at = dressing->TransformPoint(sight.at);
        // In the picture at 16:9.
        const engine::Vec3 to = at - eye->Position();
        const float depth = glm::dot(to, eye->Forward());
        const float half = std::tan(0.5f * camera->fieldOfView * 0.0174533f);
        EXPECT_GT(depth, 0.0f);
        EXPECT_LT(std::abs(glm::dot(to, eye->Up())), 0.95f * half * depth) << "out of view";
        EXPECT_LT(std::abs(glm::dot(to, eye->Right())), 0.95f * half * depth * 16.0f / 9.0f)
            << "out of view";
        const MeshRenderer* seen = FirstSeen(level, eye->Position(), at);
        EXPECT_TRUE(seen == nullptr || seen == drawn) << "hidden by " << seen->Owner().Path();
    }
}

}  // namespace
