#include <gtest/gtest.h>

#include <iterator>
#include <string>
#include <vector>

#include "engine/physics/Physics.h"
#include "tests/engine/physics/PhysicsScene.h"

namespace {

using physics_test::Body;
using physics_test::PhysicsScene;
using Lines = std::vector<std::string>;
using engine::Vec3;

class TriggerTest : public PhysicsScene {};

TEST_F(TriggerTest, EnterOnceStayEachStepExitOnceAsABodyCrossesATrigger) {
    Box("Gate", Vec3(0), Vec3(2), /*trigger=*/true);
    engine::SceneObject& cart = Box("Cart", Vec3(-3, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    // Overlapping while |x| < 1.25: positions -3 + 0.3 k for k = 6 .. 14, nine steps.
    for (int k = 0; k <= 20; ++k) {
        cart.SetPosition(Vec3(-3.0f + 0.3f * static_cast<float>(k), 0, 0));
        Steps(1);
        if (k == 6) {
            // The first step of a contact has its enter and then its stay.
            EXPECT_EQ(Of("Gate"), (Lines{"Gate:enter:Cart", "Gate:stay:Cart"}));
            EXPECT_EQ(Of("Cart"), (Lines{"Cart:enter:Gate", "Cart:stay:Gate"}));
            EXPECT_EQ(World().TouchingPairCount(), 1u);
        }
    }
    Lines expected{"Gate:enter:Cart"};
    for (int i = 0; i < 9; ++i) expected.push_back("Gate:stay:Cart");
    expected.push_back("Gate:exit:Cart");
    EXPECT_EQ(Of("Gate"), expected);
    EXPECT_EQ(Count("Cart:stay:Gate"), 9);
    EXPECT_EQ(Count("Cart:exit:Gate"), 1);
    EXPECT_EQ(World().TouchingPairCount(), 0u);
}

struct PairCase {
    const char* name;
    bool triggerA;
    Body bodyA;
    bool triggerB;
    Body bodyB;
    bool reported;
};

void PrintTo(const PairCase& c, std::ostream* os) {
    *os << c.name;
}

class TriggerPairs : public PhysicsScene, public testing::WithParamInterface<PairCase> {};

TEST_P(TriggerPairs, ReportedWhenOneSideIsATriggerAndOneHasARigidBody) {
    const PairCase& c = GetParam();
    Box("A", Vec3(0), Vec3(1), c.triggerA, c.bodyA);
    Box("B", Vec3(0.5f, 0.2f, 0), Vec3(1), c.triggerB, c.bodyB);
    Steps(2);
    const int expected = c.reported ? 1 : 0;
    EXPECT_EQ(Count("A:enter:B"), expected);
    EXPECT_EQ(Count("B:enter:A"), expected);
    EXPECT_EQ(Count("A:stay:B"), 2 * expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TriggerPairs,
    testing::Values(
        PairCase{"StaticSolidStaticTrigger", false, Body::None, true, Body::None, false},
        PairCase{"StaticTriggers", true, Body::None, true, Body::None, false},
        PairCase{"KinematicInStaticTrigger", false, Body::Kinematic, true, Body::None, true},
        PairCase{"DynamicInStaticTrigger", false, Body::Dynamic, true, Body::None, true},
        PairCase{"KinematicTriggerOnStatic", false, Body::None, true, Body::Kinematic, true},
        PairCase{"KinematicTriggerOnStaticTrigger", true, Body::None, true, Body::Kinematic, true},
        PairCase{"KinematicSolids", false, Body::Kinematic, false, Body::Kinematic, false},
        PairCase{"DynamicOnStaticSolid", false, Body::Dynamic, false, Body::None, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TriggerTest, ReportsReachTheRigidBodysObjectButNotItsOwnColliders) {
    engine::SceneObject& car = Box("Car", Vec3(0, 5, 0), Vec3(4, 1, 2), false, Body::Kinematic);
    Box("Panel", Vec3(2, 5, 0), Vec3(1), false, Body::None, &car);
    Box("WeldPoint", Vec3(1.5f, 5, 0), Vec3(0.5f), true, Body::None, &car);
    Box("Pool", Vec3(2.6f, 5, 0), Vec3(1), true);
    Steps(1);
    // The panel touches the pool; the car body's object hears it as well. The car's weld point
    // lies inside its own panel and car box, but colliders of one body never meet.
    EXPECT_EQ(Of("Panel"), (Lines{"Panel:enter:Pool", "Panel:stay:Pool"}));
    EXPECT_EQ(Of("Car"), (Lines{"Car:enter:Pool", "Car:stay:Pool"}));
    EXPECT_EQ(Of("Pool"), (Lines{"Pool:enter:Panel", "Pool:stay:Panel"}));
    EXPECT_TRUE(Of("WeldPoint").empty());
    // The kinematic body carries its colliders: lifting the car ends the contact.
    car.SetPosition(Vec3(0, 8, 0));
    Steps(1);
    EXPECT_EQ(Count("Pool:exit:Panel"), 1);
    EXPECT_EQ(Count("Car:exit:Pool"), 1);
}

TEST_F(TriggerTest, AColliderMountedUnderABodyMovesAndReportsWithIt) {
    engine::SceneObject& tool = Box("Tool", Vec3(0, 5, 0), Vec3(0.3f), true, Body::Kinematic);
    engine::SceneObject& part = Box("Part", Vec3(3, 0, 0), Vec3(0.5f));
    Box("Drop", Vec3(10, 5, 0), Vec3(1), true);
    Steps(1);
    part.SetParent(&tool);
    part.SetPosition(Vec3(0, 4.5f, 0));
    Steps(1);
    EXPECT_TRUE(journal.empty());
    tool.SetPosition(Vec3(10, 5.2f, 0));
    Steps(1);
    // The part is now one of the tool's colliders: the drop point sees it, and the tool's body
    // hears about the part's contact as well as its own.
    EXPECT_EQ(Count("Drop:enter:Part"), 1);
    EXPECT_EQ(Count("Part:enter:Drop"), 1);
    EXPECT_EQ(Count("Tool:enter:Drop"), 2);
    // Taken off again, the part stays where it is and leaves the drop point's contact.
    part.SetParent(nullptr);
    part.SetPosition(Vec3(0, -10, 0));
    Steps(1);
    EXPECT_EQ(Count("Drop:exit:Part"), 1);
}

struct RemovalCase {
    const char* name;
    bool deactivateObject;  // else disable the collider component
};

void PrintTo(const RemovalCase& c, std::ostream* os) {
    *os << c.name;
}

class ColliderRemoval : public PhysicsScene, public testing::WithParamInterface<RemovalCase> {};

TEST_P(ColliderRemoval, EndsTheContactInTheNextStepAndStartsItAgainWhenBack) {
    Box("Gate", Vec3(0), Vec3(2), true);
    engine::SceneObject& cart = Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    auto* collider = cart.GetComponent<engine::BoxCollider>();
    Steps(2);
    journal.clear();

    const auto remove = [&](bool back) {
        if (GetParam().deactivateObject) {
            cart.SetActive(back);
        } else {
            collider->SetEnabled(back);
        }
    };
    remove(false);
    EXPECT_TRUE(journal.empty());  // nothing is reported outside a step
    Steps(1);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:exit:Cart"}));
    // A disabled collider's own object is still active and hears the exit; a deactivated one
    // hears nothing.
    EXPECT_EQ(Count("Cart:exit:Gate"), GetParam().deactivateObject ? 0 : 1);
    Steps(2);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:exit:Cart"}));

    remove(true);
    Steps(1);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:exit:Cart", "Gate:enter:Cart", "Gate:stay:Cart"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, ColliderRemoval,
                         testing::Values(RemovalCase{"DisabledCollider", false},
                                         RemovalCase{"DeactivatedObject", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Destroys or hides whatever enters its trigger, as a part slot hides a fitted part.
class Remover : public engine::Component {
public:
    bool destroy = true;
    void OnTriggerEnter(engine::Collider& other) override {
        if (destroy) {
            Destroy(other.Owner());
        } else {
            other.Owner().SetActive(false);
        }
    }
};

TEST_F(TriggerTest, HandlerDestroyingTheOtherSideGetsItsExitBeforeItIsFreed) {
    engine::SceneObject& gate = Box("Gate", Vec3(0), Vec3(2), true);
    gate.AddComponent<Remover>();
    Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    Steps(1);
    // Hooks keep running on a destroyed object until the frame ends; then its contacts end.
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:enter:Cart", "Gate:stay:Cart", "Gate:exit:Cart"}));
    EXPECT_EQ(Rt().Find("Cart"), nullptr);
    Steps(3);
    EXPECT_EQ(Of("Gate").size(), 3u);
    EXPECT_EQ(World().TouchingPairCount(), 0u);
    EXPECT_EQ(Errors(), 0);
}

TEST_F(TriggerTest, HandlerHidingTheOtherSideStopsItsStaysAndEndsTheContactNextStep) {
    engine::SceneObject& gate = Box("Gate", Vec3(0), Vec3(2), true);
    gate.AddComponent<Remover>().destroy = false;
    engine::SceneObject& cart = Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    Steps(1);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:enter:Cart"}));
    EXPECT_FALSE(cart.ActiveInHierarchy());
    EXPECT_EQ(Count("Cart:stay:Gate"), 0);
    Steps(1);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:enter:Cart", "Gate:exit:Cart"}));
}

// Switches its object's collider off when a contact ends.
class OffOnExit : public engine::Component {
public:
    void OnTriggerExit(engine::Collider&) override {
        Owner().GetComponent<engine::BoxCollider>()->SetEnabled(false);
    }
};

TEST_F(TriggerTest, AContactWhoseColliderGoesAwayBeforeItsEnterNeverEndsEither) {
    Box("First", Vec3(0), Vec3(2), true);
    Box("Second", Vec3(3, 0, 0), Vec3(2), true);
    engine::SceneObject& cart = Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    cart.AddComponent<OffOnExit>();
    Steps(1);
    // In one step the cart leaves the first trigger and reaches the second; the exits come
    // first, and the cart's handler takes it out of the world before its enter.
    cart.SetPosition(Vec3(3, 0, 0));
    Steps(3);
    EXPECT_EQ(Count("First:exit:Cart"), 1);
    EXPECT_TRUE(Of("Second").empty());
    EXPECT_EQ(World().TouchingPairCount(), 0u);
}

TEST_F(TriggerTest, DestroyingOnlyTheColliderComponentEndsItsContactsAtFrameEnd) {
    Box("Slot", Vec3(0), Vec3(2), true);
    engine::SceneObject& part = Box("Part", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    Steps(1);
    journal.clear();
    engine::Component::Destroy(*Rt().Find("Slot")->GetComponent<engine::BoxCollider>());
    Steps(1);
    // The step of the destroy frame still saw the slot; the exit comes as it is freed.
    EXPECT_EQ(Of("Part"), (Lines{"Part:stay:Slot", "Part:exit:Slot"}));
    EXPECT_EQ(Count("Slot:exit:Part"), 1);
    Steps(2);
    EXPECT_EQ(Of("Part").size(), 2u);
    EXPECT_TRUE(part.ActiveInHierarchy());
}

TEST_F(TriggerTest, StayIsReportedOncePerFixedStepWhateverTheFrameRate) {
    Box("Gate", Vec3(0), Vec3(2), true);
    Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    const auto before = World().StepCount();
    Frames(30, 1.0f / 30.0f);  // one second: 50 steps over 30 frames
    EXPECT_EQ(World().StepCount() - before, 50u);
    EXPECT_EQ(Count("Gate:stay:Cart"), 50);
}

TEST_F(TriggerTest, NothingIsStepOrReportedWhileGameTimeIsStopped) {
    Box("Gate", Vec3(0), Vec3(2), true);
    engine::SceneObject& cart = Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    Steps(1);
    const auto steps = World().StepCount();
    const auto lines = journal.size();
    Rt().SetTimeScale(0.0f);
    cart.SetActive(false);
    Frames(20);
    EXPECT_EQ(World().StepCount(), steps);
    EXPECT_EQ(journal.size(), lines);
    Rt().SetTimeScale(1.0f);
    Steps(1);
    EXPECT_EQ(Of("Gate").back(), "Gate:exit:Cart");
}

TEST_F(TriggerTest, DisabledComponentsStillHearTheirObjectsContacts) {
    engine::SceneObject& gate = Box("Gate", Vec3(0), Vec3(2), true);
    // Components check their own state, as a drop point ignores parts while it is switched off.
    gate.GetComponent<physics_test::ContactLog>()->SetEnabled(false);
    Box("Cart", Vec3(0.5f, 0, 0), Vec3(0.5f), false, Body::Kinematic);
    Steps(1);
    EXPECT_EQ(Of("Gate"), (Lines{"Gate:enter:Cart", "Gate:stay:Cart"}));
}

// Scenery that has stood still for a long time still meets what comes by, and meets it at its
// new place once moved: by itself, with its parent or grandparent, or under a new parent.
TEST_F(TriggerTest, StaticCollidersLongAtRestMeetBodiesWhereverTheyAreMoved) {
    enum class Move { Itself, Parent, Grandparent, NewParent };
    struct Case {
        const char* name;
        Move move;
    };
    const Case cases[] = {{"itself", Move::Itself},
                          {"parent", Move::Parent},
                          {"grandparent", Move::Grandparent},
                          {"new parent", Move::NewParent}};
    struct Rig {
        engine::SceneObject* grandparent;
        engine::SceneObject* parent;
        engine::SceneObject* gate;
        engine::SceneObject* wall;
        engine::SceneObject* mount;
    };
    std::vector<Rig> rigs;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const float x = 10.0f * static_cast<float>(i);
        const std::string n = std::to_string(i);
        Rig r{};
        Build([&](engine::Runtime& rt) {
            r.grandparent = &rt.CreateObject("Hall" + n);
            r.parent = &rt.CreateObject("Rack" + n, r.grandparent);
            r.mount = &rt.CreateObject("Mount" + n);
            r.mount->SetPosition(Vec3(x, 0, 0));
        });
        // Far above the probes, where nothing reaches them.
        r.gate = &Box("Gate" + n, Vec3(x, 50, 0), Vec3(1), true, Body::None, r.parent);
        r.wall = &Box("Wall" + n, Vec3(x + 3, 50, 0), Vec3(1), false, Body::None, r.parent);
        Sphere("Probe" + n, Vec3(x, 0, 0), 0.3f, false, Body::Kinematic);
        rigs.push_back(r);
    }
    Steps(200);  // long at rest
    for (const auto& line : journal) ADD_FAILURE() << "contact before the move: " << line;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Rig& r = rigs[i];
        const float x = 10.0f * static_cast<float>(i);
        switch (cases[i].move) {
            case Move::Itself:
                r.gate->SetPosition(Vec3(x, 0, 0));
                r.wall->SetPosition(Vec3(x + 3, 0, 0));
                break;
            case Move::Parent:
                r.parent->SetPosition(Vec3(0, -50, 0));
                break;
            case Move::Grandparent:
                r.grandparent->SetPosition(Vec3(0, -50, 0));
                break;
            case Move::NewParent:
                r.gate->SetParent(r.mount, false);
                r.gate->SetLocalPosition(Vec3(0, 0, 0));
                r.wall->SetParent(r.mount, false);
                r.wall->SetLocalPosition(Vec3(3, 0, 0));
                break;
        }
    }
    Steps(2);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].name);
        const std::string n = std::to_string(i);
        EXPECT_EQ(Count("Gate" + n + ":enter:Probe" + n), 1);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::Raycast(Vec3(10.0f * static_cast<float>(i) + 3, 10, 0),
                                             Vec3(0, -1, 0), hit));
        EXPECT_EQ(hit.collider->Owner().Name(), "Wall" + n);
    }
}

}  // namespace
