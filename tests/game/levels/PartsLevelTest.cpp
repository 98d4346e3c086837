/*
 * Checks the stations where parts hang from a lifter and are brought to the car one at a time.
 * Each test calls BuildParts with a list of deliveries and then runs a frame to start the level.
 * Deliver() stands in for the lifter by moving a part straight onto its slot, and the contact that
 * follows advances partsIndex. The order of the delivery list is the order in which parts are
 * offered, and the tests compare the offered part, the revealed car part, the objective text and
 * the cue against it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/RigidBody.h"
#include "game/levels/Level4.h"
#include "tests/game/levels/LevelsTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Vec3;
using game::CarOriginalParts;
using game::CarParts;
using levels_test::Station;

// One delivery of the station: the part on offer, its slot, and the objective that follows.
struct Delivery {
    // Names the scene object and its material; the matching with the slot goes by partName, not by
    // this text.
    const char* part;
    // A pointer to member, so the case table can name a slot before any car exists. It is resolved
    // later with car->carParts.*slot.
    engine::Ref<CarParts> CarOriginalParts::*slot;
    int nextObjective;  // -1: the last delivery
};

// One station: firstObjective is shown at the start, and later ones come from the deliveries, so 7
// is followed by 8 and 9.
struct PartsCase {
    const char* name;
    int levelIndex;
    int firstObjective;
    std::vector<Delivery> deliveries;
};

class PartsLevelTest : public testing_support::SceneFixture,
                       public ::testing::WithParamInterface<PartsCase> {
protected:
    // Called from the test body, not the constructor, because the station and its parts differ by
    // test. It must run before anything that reads level, car or station, and a frame has to
    // follow before the level's start results can be checked.
    void BuildParts(int levelIndex, const std::vector<Delivery>& deliveries) {
        Build([&](engine::Runtime& rt) {
            engine::SceneObject& levelObject = rt.CreateObject("PartsLevel");
            levelObject.SetActive(false);
            level = &levelObject.AddComponent<game::Level4>();
            station = levels_test::BuildStation(rt, levelIndex, *level);
            state = levels_test::CarState();
            level->carState = state;
            car = &levels_test::Car(rt);
            level->car = car;
            level->carInitPoint = &rt.CreateObject("CarInitPoint");
            level->carInitPoint->SetPosition({1, 0, 2});

            engine::SceneObject& lifterObject = rt.CreateObject("ChainLifter");
            // Differs from chainLifterPos below, so the lifter's position after the first frame
            // shows whether the station moved it.
            lifterObject.SetPosition({-3, 6, -3});
            lifter = &lifterObject.AddComponent<game::CraneLifterScript>();
            lifter->boundry = {-100, -100, 100, 100, -100, 100};
            lifter->rayOrigin = &rt.CreateObject("RayOrigin", &lifterObject);
            lifter->indictor = &rt.CreateObject("Indicator");
            // A lifter as the stations build one: its body and its hook's trigger, up in the air
            // away from the parts the test carries to their slots.
            lifterObject.AddComponent<engine::RigidBody>().SetKinematic(true);
            engine::SceneObject& hook = rt.CreateObject("Hook", &lifterObject);
            hook.AddComponent<engine::SphereCollider>().SetTrigger(true);
            lifter->joint = &hook.AddComponent<engine::PhysicsJoint>();
            level->chainLifter = &lifterObject;
            level->chainLifterPos = &rt.CreateObject("TyreLifterPos");
            level->chainLifterPos->SetPosition({4, 7, 9});

            float x = 0.0f;
            for (const Delivery& d : deliveries) {
                engine::SceneObject& o = rt.CreateObject(d.part);
                o.SetTag("Pickable");
                // Far from the car and 5 units apart, so a part touches a slot only when Deliver()
                // puts it there.
                o.SetPosition({x, 60, -40});
                x += 5.0f;
                // Kinematic, so gravity does not pull the part away from where the test places it.
                o.AddComponent<engine::RigidBody>().SetKinematic(true);
                // The collider starts disabled and the offer marker hidden, so Offered() can hold
                // only after the level has opened the part.
                o.AddComponent<engine::BoxCollider>().SetEnabled(false);
                auto& pickable = o.AddComponent<game::Pickables>();
                // Copied from the slot itself, so the part and its slot agree on the name whatever
                // the car helper uses.
                pickable.partName = ((*car).carParts.*d.slot)->partName;
                // The order of these two children matters: Offered() looks for the offer marker at
                // Child(1).
                rt.CreateObject("GrabMarker", &o);
                rt.CreateObject("OfferMarker", &o).SetActive(false);
                // A material of its own for each part, so a station that recolours parts can be
                // told from one that leaves them alone.
                o.AddComponent<engine::MeshRenderer>().SetSharedMaterials(
                    {std::make_shared<engine::Material>(std::string(d.part) + " paint")});
                level->carPartsPickAbles.emplace_back(&pickable);
            }
        });
    }

    game::Pickables& Part(std::size_t i) const { return *level->carPartsPickAbles[i]; }
    // A part counts as offered only when the object is active, its marker is shown and its
    // collider is on; a visible part with its collider off is not.
    bool Offered(std::size_t i) const {
        const engine::SceneObject& o = Part(i).Owner();
        return o.ActiveSelf() && o.Child(1).ActiveSelf() &&
               o.GetComponent<engine::BoxCollider>()->Enabled();
    }
    // Brings part i onto its slot, as the lifter would, and lets the contact happen.
    void Deliver(std::size_t i, engine::Ref<CarParts> CarOriginalParts::*slot) {
        Part(i).Owner().SetPosition((car->carParts.*slot)->Owner().Position());
        Frames(2);
    }
    // Reading the objective costs 40 frames. That covers the longest text, "objective 13" with 12
    // characters, and the main test also relies on the delay for the success cue to end before the
    // next delivery.
    std::string Objective() {
        Frames(40);  // the reveal shows one character a frame at most
        return station.manager->uiItems.objectText->text;
    }

    game::Level4* level = nullptr;
    game::CarPartsController* car = nullptr;
    game::CraneLifterScript* lifter = nullptr;
    std::shared_ptr<game::CarStateScriptAble> state;
    Station station;
};

TEST_P(PartsLevelTest, OffersThePartsInOrderAndCompletesAfterTheLast) {
    const PartsCase& c = GetParam();
    BuildParts(c.levelIndex, c.deliveries);
    Frames(1);

    EXPECT_FALSE(station.canvasMap->ActiveSelf());
    EXPECT_FALSE(station.mapCamera->ActiveSelf());
    EXPECT_EQ(car->Owner().Position(), Vec3(1, 0, 2));
    EXPECT_TRUE(lifter->canControl);
    EXPECT_EQ(station.orbit->target.Get(), &lifter->Owner());
    EXPECT_FALSE(station.orbit->canRotate);
    // Only station 4 moves the lifter to its prepared point; station 3 leaves it where it was
    // built.
    EXPECT_EQ(lifter->Owner().Position(), c.levelIndex == 4 ? Vec3(4, 7, 9) : Vec3(-3, 6, -3));
    EXPECT_EQ(Objective(), "objective " + std::to_string(c.firstObjective));

    for (std::size_t i = 0; i < c.deliveries.size(); ++i) {
        const Delivery& d = c.deliveries[i];
        SCOPED_TRACE(d.part);
        EXPECT_TRUE((car->carParts.*d.slot)->Owner().ActiveSelf());
        // Exactly one part is open at a time: delivered ones are closed again and later ones are
        // not open yet.
        for (std::size_t j = 0; j < c.deliveries.size(); ++j) EXPECT_EQ(Offered(j), j == i);
        ASSERT_FALSE(station.cues->IsPlaying());

        Deliver(i, d.slot);
        // partsIndex counts completed deliveries, so after part 0 it is 1, which is also the index
        // of the part now on offer.
        EXPECT_EQ(level->partsIndex, static_cast<int>(i) + 1);
        // On delivery the car's own part appears and the carried one disappears, so the two are
        // never shown together.
        EXPECT_TRUE((car->carParts.*d.slot)->originalPart->ActiveSelf());
        EXPECT_FALSE(Part(i).Owner().ActiveSelf());
        if (d.nextObjective < 0) {
            EXPECT_FALSE(station.cues->IsPlaying()) << "the last delivery plays no cue";
            // Leaves before Objective() could run its 40 frames, so the dialog is checked just
            // after the delivery and must still be closed.
            break;
        }
        EXPECT_TRUE(station.SuccessCuePlaying());
        EXPECT_EQ(Objective(), "objective " + std::to_string(d.nextObjective));
    }

    EXPECT_FALSE(station.appreciation->ActiveSelf());
    Frames(150);
    EXPECT_TRUE(station.appreciation->ActiveSelf());
    EXPECT_TRUE(lifter->canControl) << "the lifter stays under control";
    EXPECT_EQ(Errors(), 0);
}

// The last argument turns each case's name into the test name suffix, so names must be unique and
// use only letters, digits and underscores. Each nextObjective is the text expected after that
// delivery, and -1 closes the list.
INSTANTIATE_TEST_SUITE_P(
    Stations, PartsLevelTest,
    ::testing::Values(PartsCase{"WindscreenAndBumpers",
                                3,
                                7,
                                {{"Windscreen", &CarOriginalParts::windScreen, 8},
                                 {"FrontBumper", &CarOriginalParts::frontBumber, 9},
                                 {"BackBumper", &CarOriginalParts::backBumber, -1}}},
                      PartsCase{"Tyres",
                                4,
                                10,
                                {{"FrontLeftTyre", &CarOriginalParts::frontleftTyre, 11},
                                 {"BackLeftTyre", &CarOriginalParts::backlefttyre, 12},
                                 {"FrontRightTyre", &CarOriginalParts::frontRightTyre, 13},
                                 {"BackRightTyre", &CarOriginalParts::backRightTyre, -1}}}),
    [](const auto& info) { return std::string(info.param.name); });

// A plain TEST_F on a parameterized fixture: it has no parameter, so GetParam() must not be called
// here. Both stations get the same two parts, and the objective numbers in the list are not read.
TEST_F(PartsLevelTest, DressesTheCarAndOnlyTheBumperStationRecoloursItsParts) {
    for (int levelIndex : {3, 4}) {
        SCOPED_TRACE(levelIndex);
        Restart();
        BuildParts(levelIndex, {{"First", &CarOriginalParts::windScreen, 0},
                                {"Second", &CarOriginalParts::frontBumber, -1}});
        // Taken before the first frame, while the part still has the material it was built with.
        const auto partPaint =
            Part(0).Owner().GetComponent<engine::MeshRenderer>()->GetSharedMaterial();
        Frames(1);
        const auto& doors = state->doorMaterils;
        auto shared = [&](int i) { return car->carParts.carMeshparts[i]->GetSharedMaterials(); };
        EXPECT_EQ(shared(10), doors);
        EXPECT_EQ(shared(11), doors);
        for (int i : {4, 6, 7, 8, 9}) EXPECT_EQ(shared(i)[0], doors[0]) << "renderer " << i;
        EXPECT_EQ(shared(0)[0], state->carMaterials[0]);
        const auto now = Part(1).Owner().GetComponent<engine::MeshRenderer>()->GetSharedMaterial();
        // At station 3 the part takes the car's material; at station 4 it must still hold the very
        // object read before the start.
        EXPECT_EQ(Part(0).Owner().GetComponent<engine::MeshRenderer>()->GetSharedMaterial(),
                  levelIndex == 3 ? state->carMaterials[0] : partPaint);
        // Checks both directions at once: the second part has the car's material at station 3 and
        // does not have it at station 4.
        EXPECT_EQ(now == state->carMaterials[0], levelIndex == 3);
    }
}

TEST_F(PartsLevelTest, ATyreBroughtBeforeItsTurnIsNotTaken) {
    BuildParts(4, {{"FrontLeftTyre", &CarOriginalParts::frontleftTyre, 11},
                   {"BackLeftTyre", &CarOriginalParts::backlefttyre, 12},
                   {"FrontRightTyre", &CarOriginalParts::frontRightTyre, 13},
                   {"BackRightTyre", &CarOriginalParts::backRightTyre, -1}});
    Frames(1);
    // The back-right tyre is carried to its place first: neither its slot nor the tyre is open.
    Deliver(3, &CarOriginalParts::backRightTyre);
    EXPECT_EQ(level->partsIndex, 0);
    EXPECT_TRUE(Part(3).Owner().ActiveSelf());
    EXPECT_FALSE(car->carParts.backRightTyre->originalPart->ActiveSelf());
    // The back-right tyre still lies on its slot at this point. Delivering the first tyre moves
    // the offer on to part 1 only, and the early tyre stays closed.
    Deliver(0, &CarOriginalParts::frontleftTyre);
    EXPECT_EQ(level->partsIndex, 1);
    EXPECT_TRUE(Offered(1));
    EXPECT_FALSE(Offered(3));
}

}  // namespace
