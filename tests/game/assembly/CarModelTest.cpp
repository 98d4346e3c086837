/*
 * Checks how a car takes on the state recorded for a level and how a loose part is fitted into its
 * slot. MakeSlot builds one slot with its trigger volume, label, weld points and marker, and the
 * Slot methods read back whether it looks fitted or untouched. The CarState tests let CarStarter
 * apply the level's record on start; the Fitting tests move a door held by a joint into a slot and
 * watch the event log. Scene objects go with Restart, so the tests that loop build the scene again
 * and refresh their pointers each time.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsJoint.h"
#include "engine/physics/RigidBody.h"
#include "engine/render/Material.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/Controls.h"
#include "game/assembly/CarOriginalParts.h"
#include "game/assembly/CarParts.h"
#include "game/assembly/CarPartsController.h"
#include "game/assembly/CarStateScriptAble.h"
#include "game/assembly/Pickables.h"
#include "tests/game/assembly/CarTestSupport.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::AssetRef;
using engine::Material;
using engine::SceneObject;
using game::CarStateScriptAble;

using Materials = std::vector<AssetRef<Material>>;

// Each call makes new material objects, so two lists with equal names hold different materials.
// Compare names for content and pointers for sharing.
Materials MakeMaterials(const std::vector<std::string>& names) {
    Materials out;
    for (const std::string& n : names) out.emplace_back(std::make_shared<Material>(n));
    return out;
}

// An unset material appears as "(none)", so a failed comparison shows it instead of following an
// empty reference.
std::vector<std::string> Names(const Materials& materials) {
    std::vector<std::string> out;
    for (const auto& m : materials) out.push_back(m ? m->name : "(none)");
    return out;
}

// A part slot as the car carries it: a box trigger, the fitted look (hidden), the label on its
// panel, its weld points and its marker.
struct Slot {
    SceneObject* object = nullptr;
    game::CarParts* parts = nullptr;
    SceneObject* original = nullptr;
    SceneObject* panel = nullptr;
    SceneObject* label = nullptr;
    SceneObject* welds = nullptr;
    SceneObject* marker = nullptr;

    // Describes a slot fitted at level start, whose volume has been removed. Let a frame finish
    // before asking, as the removal takes effect at its end. A slot filled by a delivered part
    // keeps its volume, panel and weld points and does not count as fitted here.
    bool Fitted() const {
        return object->ActiveSelf() && original->ActiveSelf() && !panel->ActiveSelf() &&
               !welds->ActiveSelf() && !marker->ActiveSelf() &&
               object->GetComponent<engine::BoxCollider>() == nullptr;
    }
    // ActiveSelf reads an object's own switch, so the children count as shown even when the slot
    // object above them is off. That is why one list of checks serves for both values of active.
    bool AsBuilt(bool active) const {
        return object->ActiveSelf() == active && !original->ActiveSelf() && panel->ActiveSelf() &&
               label->ActiveSelf() && welds->ActiveSelf() && marker->ActiveSelf() &&
               object->GetComponent<engine::BoxCollider>() != nullptr;
    }
};

// Builds the slot under its parent and connects the part component to its pieces; the slot itself
// is switched on or off last, when everything is in place.
Slot MakeSlot(engine::Runtime& rt, SceneObject& car, const std::string& name,
              const engine::Vec3& position, bool active) {
    Slot s;
    s.object = &rt.CreateObject(name, &car);
    s.object->SetPosition(position);
    auto& volume = s.object->AddComponent<engine::BoxCollider>();
    // A trigger reports what enters it without pushing it away, so a part can be moved right into
    // the slot.
    volume.SetTrigger(true);
    volume.SetSize({0.6f, 0.6f, 0.6f});
    s.parts = &s.object->AddComponent<game::CarParts>();
    s.original = &rt.CreateObject("Fitted", s.object);
    s.original->SetActive(false);
    s.panel = &rt.CreateObject("LabelPanel", s.object);
    s.panel->AddComponent<engine::PanelGroup>();
    auto& label = rt.CreateObject("Label", s.panel).AddComponent<engine::TextLabel>();
    label.text = name;
    // Keeps the label's own object apart from its panel, because fitting a delivered part hides
    // the label and leaves the panel shown.
    s.label = &label.Owner();
    s.welds = &rt.CreateObject("WeldPoints", s.object);
    s.marker = &rt.CreateObject("Marker", s.object);
    // The name a loose part must carry to be accepted, compared with regard to case. The label
    // shows the same text.
    s.parts->partName = name;
    s.parts->partNameText = &label;
    s.parts->originalPart = s.original;
    s.parts->weldingPoints = s.welds;
    s.parts->partIndicatorParticles = s.marker;
    s.object->SetActive(active);
    return s;
}

// Puts its car into the level's state on start, as the car-parts controller does.
class CarStarter : public engine::Component {
public:
    // BuildCar fills in these references after adding the component.
    game::CarOriginalParts parts;

protected:
    // Applying the state in OnStart leaves time for the level's record and the part references to
    // be set up first.
    void OnStart() override { parts.ActiveDeactiveParts(); }
};

// ---------------------------------------------------------------------------------------------
// Materials

class CarMaterials : public testing_support::SceneFixture {};

// The number of slots the renderer already has decides the rule, not the number of materials
// given. Exactly two slots means the array is replaced as a whole; with any other number, just the
// first entry is written.
TEST_F(CarMaterials, ARendererWithTwoSlotsTakesTheWholeArrayAnyOtherOnlyItsFirstSlot) {
    struct Case {
        std::size_t slots;
        std::size_t given;
        std::vector<std::string> expected;
    };
    // Two slots given one material shrink to one slot. Three slots given two become new0, old1,
    // old2: the second new material is not used.
    const Case cases[] = {
        {2, 1, {"new0"}},
        {2, 3, {"new0", "new1", "new2"}},
        {1, 3, {"new0"}},
        {3, 1, {"new0", "old1", "old2"}},
        {3, 2, {"new0", "old1", "old2"}},
        {0, 2, {"new0"}},  // no slot yet: the first one is added
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.slots << " slots, " << c.given << " materials");
        // A new object for each row, so no slot is left over from the row before.
        auto& renderer = Rt().CreateObject("Panel").AddComponent<engine::MeshRenderer>();
        std::vector<std::string> old;
        for (std::size_t i = 0; i < c.slots; ++i) old.push_back("old" + std::to_string(i));
        renderer.SetSharedMaterials(MakeMaterials(old));
        std::vector<std::string> given;
        for (std::size_t i = 0; i < c.given; ++i) given.push_back("new" + std::to_string(i));

        game::CarOriginalParts parts;
        parts.carMeshparts = {&renderer};
        parts.ChangeMaterials(MakeMaterials(given));
        EXPECT_EQ(Names(renderer.GetSharedMaterials()), c.expected);
    }
}

TEST_F(CarMaterials, EveryRendererOfTheListIsChangedInOrder) {
    auto& two = Rt().CreateObject("Door").AddComponent<engine::MeshRenderer>();
    two.SetSharedMaterials(MakeMaterials({"a", "b"}));
    auto& one = Rt().CreateObject("Roof").AddComponent<engine::MeshRenderer>();
    one.SetSharedMaterials(MakeMaterials({"a"}));
    game::CarOriginalParts parts;
    // The two-slot renderer is listed twice. It still has two slots after the first pass, so the
    // second pass takes the whole array again and the result is the same.
    parts.carMeshparts = {&two, &one, &two};
    const Materials primer = MakeMaterials({"primer", "trim"});
    parts.ChangeMaterials(primer);
    EXPECT_EQ(Names(two.GetSharedMaterials()), (std::vector<std::string>{"primer", "trim"}));
    EXPECT_EQ(Names(one.GetSharedMaterials()), (std::vector<std::string>{"primer"}));
    // The car's panels share the level's material assets until a level asks for its own copy.
    EXPECT_EQ(one.GetSharedMaterial(), primer[0]);
}

// There is no first material to take, so the call throws, and it does so before the renderer is
// changed.
TEST_F(CarMaterials, AnEmptyArrayForAOneSlotRendererIsAContentError) {
    auto& renderer = Rt().CreateObject("Panel").AddComponent<engine::MeshRenderer>();
    renderer.SetSharedMaterials(MakeMaterials({"old"}));
    game::CarOriginalParts parts;
    parts.carMeshparts = {&renderer};
    EXPECT_THROW(parts.ChangeMaterials({}), engine::ContentError);
    EXPECT_EQ(Names(renderer.GetSharedMaterials()), (std::vector<std::string>{"old"}));
}

// ---------------------------------------------------------------------------------------------
// The car put into a level's state

class CarState : public testing_support::SceneFixture {
protected:
    // Level `levelIndex` carries `state`; the other levels carry an empty record, so a car that
    // read the wrong level would show nothing.
    void BuildCar(int levelIndex, const CarStateScriptAble& state, bool withEngine,
                  std::vector<std::string> events = {}) {
        Build([&](engine::Runtime& rt) {
            // Sets up the manager and its levels, starts the car at the given level index and
            // hands back the event log through the pointer.
            game::GamePlayManager& manager = car_test::Station(rt, levelIndex, events, &log);
            // The state is copied into a shared record, so a test can check that the car took this
            // very object and not an equal one.
            record = std::make_shared<CarStateScriptAble>(state);
            for (std::size_t i = 0; i < manager.levelManager.size(); ++i) {
                manager.levelManager[i]->carState = static_cast<int>(i) == levelIndex
                                                        ? record
                                                        : std::make_shared<CarStateScriptAble>();
            }
            SceneObject& car = rt.CreateObject("Car");
            starter = &car.AddComponent<CarStarter>();
            game::CarOriginalParts& p = starter->parts;
            // Names and references are matched by index, so the two lists must keep the same
            // order: entry 2 is "Bonnet" here and bonat below.
            const char* names[] = {"LeftDoor",   "RightDoor",  "Bonnet",    "FrontBumper",
                                   "BackBumper", "WindScreen", "FrontLeft", "FrontRight",
                                   "BackLeft",   "BackRight"};
            engine::Ref<game::CarParts>* refs[] = {
                &p.leftDoor,     &p.rightDoor,    &p.bonat,         &p.frontBumber,
                &p.backBumber,   &p.windScreen,   &p.frontleftTyre, &p.frontRightTyre,
                &p.backlefttyre, &p.backRightTyre};
            // Slots 0, 4 and 8 start switched on: LeftDoor, BackBumper and BackLeft. With 3 units
            // between centres and volumes 0.6 wide, neighbours are 2.4 apart.
            for (int i = 0; i < 10; ++i) {
                // Apart, so that no two volumes touch; a couple start shown as a scene may have.
                slots[names[i]] =
                    MakeSlot(rt, car, names[i], {3.0f * static_cast<float>(i), 0, 0}, i % 4 == 0);
                *refs[i] = slots[names[i]].parts;
            }
            // The chassis welds start shown, while the interior, the fittings and the engine start
            // hidden. The expected values for an untouched car follow from this.
            p.chasisWeldingParts = &rt.CreateObject("ChassisWelds", &car);
            p.interior = &rt.CreateObject("Interior", &car);
            p.mislinious = &rt.CreateObject("Fittings", &car);
            p.interior->SetActive(false);
            p.mislinious->SetActive(false);
            // Without it the engine reference stays unset, which is the case one test is about.
            if (withEngine) {
                p.engine = &rt.CreateObject("Engine", &car);
                p.engine->SetActive(false);
            }
            panel = &rt.CreateObject("Body", &car).AddComponent<engine::MeshRenderer>();
            // Two slots, so the body takes a level's material array as a whole: one "primer"
            // replaces both "bare" entries.
            panel->SetSharedMaterials(MakeMaterials({"bare", "bare"}));
            p.carMeshparts = {panel};
        });
    }

    car_test::EventLog* log = nullptr;
    CarStarter* starter = nullptr;
    engine::MeshRenderer* panel = nullptr;
    std::shared_ptr<CarStateScriptAble> record;
    // Holds pointers into the scene, so it has to be emptied when the scene is rebuilt.
    std::map<std::string, Slot> slots;
};

// One flag stands for each group: hasLeftDoor for both doors and the bonnet, hasBackLeftTyre for
// the four tyres, hasFrontDumber for both bumpers and the windscreen. The rows with the remaining
// flags alone make sure that those fit nothing.
TEST_F(CarState, EachGroupFlagFitsItsWholeGroupAndNothingElse) {
    struct Case {
        const char* what;
        std::function<void(CarStateScriptAble&)> set;
        std::vector<std::string> fitted;
        bool interior = false;
        // True means the chassis weld parts are still shown. The flag for a welded chassis hides
        // them, so it turns this to false.
        bool welds = true;
        bool engine = false;
    };
    // Rows are filled by position and omitted values keep their defaults. The engine row ends in
    // false, true, true: no interior, welds shown, engine shown.
    const std::vector<Case> cases = {
        {"nothing", [](CarStateScriptAble&) {}, {}},
        {"doors",
         [](CarStateScriptAble& s) { s.hasLeftDoor = true; },
         {"LeftDoor", "RightDoor", "Bonnet"}},
        {"right door and bonnet flags alone",
         [](CarStateScriptAble& s) { s.hasRightDoor = s.hasBonat = true; },
         {}},
        {"tyres",
         [](CarStateScriptAble& s) { s.hasBackLeftTyre = true; },
         {"FrontLeft", "FrontRight", "BackLeft", "BackRight"}},
        {"other tyre flags alone",
         [](CarStateScriptAble& s) {
             // Three of the four tyre flags are set and still no tyre is fitted, since the group
             // follows the back left one.
             s.hasFronLeftTyre = s.hasFronRightTyre = s.hasbackRightTyre = true;
         },
         {}},
        {"bumpers",
         [](CarStateScriptAble& s) { s.hasFrontDumber = true; },
         {"FrontBumper", "BackBumper", "WindScreen"}},
        {"back bumper and windscreen flags alone",
         [](CarStateScriptAble& s) { s.hasBackBumber = s.hasWindScreen = true; },
         {}},
        {"interior",
         [](CarStateScriptAble& s) { s.hasInterior = s.hasMissilinious = true; },
         {},
         true},
        {"welded chassis", [](CarStateScriptAble& s) { s.hasChasisWeld = true; }, {}, false, false},
        {"engine", [](CarStateScriptAble& s) { s.hasEngine = true; }, {}, false, true, true},
        {"finished car",
         [](CarStateScriptAble& s) {
             // The flag for the fittings stays false here, yet they are expected to show: they
             // follow hasInterior, as the interior does.
             s.hasLeftDoor = s.hasBackLeftTyre = s.hasFrontDumber = s.hasInterior = true;
             s.hasChasisWeld = s.hasEngine = true;
         },
         {"LeftDoor", "RightDoor", "Bonnet", "FrontBumper", "BackBumper", "WindScreen", "FrontLeft",
          "FrontRight", "BackLeft", "BackRight"},
         true,
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // The old entries point at objects that went with the restart.
        slots.clear();
        CarStateScriptAble state;
        state.carMaterials = MakeMaterials({"primer"});
        c.set(state);
        BuildCar(2, state, true);
        Frames(2);  // the removed volumes go at the end of the first frame

        for (const auto& [name, slot] : slots) {
            const bool fitted = std::find(c.fitted.begin(), c.fitted.end(), name) != c.fitted.end();
            if (fitted) {
                EXPECT_TRUE(slot.Fitted()) << name;
            } else {
                // Whether the slot object itself is on is not compared here, because it differs
                // from slot to slot; the next test covers it.
                EXPECT_FALSE(slot.original->ActiveSelf()) << name;
                EXPECT_TRUE(slot.panel->ActiveSelf()) << name;
                EXPECT_NE(slot.object->GetComponent<engine::BoxCollider>(), nullptr) << name;
            }
        }
        const game::CarOriginalParts& p = starter->parts;
        EXPECT_EQ(p.interior->ActiveSelf(), c.interior);
        EXPECT_EQ(p.mislinious->ActiveSelf(), c.interior);
        EXPECT_EQ(p.chasisWeldingParts->ActiveSelf(), c.welds);
        EXPECT_EQ(p.engine->ActiveSelf(), c.engine);
        // The record of the level being played is the one taken and applied.
        EXPECT_EQ(p.carState.Get(), record.get());
        EXPECT_EQ(Names(panel->GetSharedMaterials()), (std::vector<std::string>{"primer"}));
        EXPECT_EQ(Errors(), 0);
    }
}

// A false flag does not hide anything: slots that start shown stay shown and hidden ones stay
// hidden.
TEST_F(CarState, AFalseFlagLeavesSlotsAsTheSceneHasThem) {
    CarStateScriptAble state;
    state.carMaterials = MakeMaterials({"primer"});
    BuildCar(0, state, true);
    Frames(2);
    // Counts along with the names, which must be in BuildCar's order for i % 4 to pick the slots
    // it switched on.
    int i = 0;
    for (const char* name : {"LeftDoor", "RightDoor", "Bonnet", "FrontBumper", "BackBumper",
                             "WindScreen", "FrontLeft", "FrontRight", "BackLeft", "BackRight"}) {
        EXPECT_TRUE(slots[name].AsBuilt(i % 4 == 0)) << name;
        ++i;
    }
}

TEST_F(CarState, AnEngineFlagWithNoEngineSetDoesNothingAndReportsNothing) {
    CarStateScriptAble state;
    state.carMaterials = MakeMaterials({"primer"});
    state.hasEngine = true;
    state.hasChasisWeld = true;  // a later step still runs
    BuildCar(0, state, false);
    Frames(2);
    // The welds are hidden, so the steps went on past the missing engine.
    EXPECT_FALSE(starter->parts.chasisWeldingParts->ActiveSelf());
    EXPECT_EQ(Errors(), 0);
}

// A fitted slot has lost its volume, so a part placed there touches nothing. At level index 1 a
// matching door would otherwise raise "DoorFitted", so the empty log and the door still shown are
// down to the slot.
TEST_F(CarState, AFittedSlotTakesNoPartAnyMore) {
    CarStateScriptAble state;
    state.carMaterials = MakeMaterials({"primer"});
    state.hasLeftDoor = true;
    BuildCar(1, state, true, {"DoorFitted"});
    SceneObject* door = nullptr;
    Build([&](engine::Runtime& rt) {
        // Here the controller only names the slots' event; its own sequence stays off.
        auto& controller = starter->Owner().AddComponent<game::CarPartsController>();
        controller.partsEventName = "DoorFitted";
        controller.SetEnabled(false);
        door = &rt.CreateObject("LooseDoor");
        door->SetTag("Pickable");
        // Well away from the slots, so the door does not touch one before the level's state has
        // been applied.
        door->SetPosition({0, 5, 0});
        auto& body = door->AddComponent<engine::RigidBody>();
        body.SetKinematic(true);
        door->AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
        // The same name as the slot's, so a mismatch cannot be the reason why nothing happens.
        door->AddComponent<game::Pickables>().partName = "LeftDoor";
    });
    // The state is applied and the volume removed during these frames. Moving the door earlier
    // would let it meet a slot that still has its volume.
    Frames(2);
    door->SetPosition(slots["LeftDoor"].object->Position());
    Frames(3);
    EXPECT_TRUE(door->ActiveSelf());
    EXPECT_TRUE(log->seen.empty());
}

// ---------------------------------------------------------------------------------------------
// A pickable part reaching its slot

class Fitting : public testing_support::SceneFixture {
protected:
    // The door's name is a parameter, so a test can deliver a part that fits or one that does not.
    // Slot and door are kept apart until Deliver moves the door.
    void BuildFitting(int levelIndex, const std::string& doorName) {
        Build([&](engine::Runtime& rt) {
            car_test::Station(rt, levelIndex, {"DoorFitted", "LevelNextpart"}, &log);
            SceneObject& car = rt.CreateObject("Car");
            // Here the controller only names the slots' event; its own sequence stays off.
            auto& controller = car.AddComponent<game::CarPartsController>();
            controller.partsEventName = "DoorFitted";
            controller.SetEnabled(false);
            SceneObject& side = rt.CreateObject("Side", &car);  // the slot sits deeper down
            slot = MakeSlot(rt, side, "LeftDoor", {0, 0, 0}, true);

            hook = &rt.CreateObject("Hook");
            // Hook and door share this point, 5 up and 3 along from the slot at the origin.
            hook->SetPosition({0, 5, 3});
            hook->AddComponent<engine::RigidBody>().SetKinematic(true);
            joint = &hook->AddComponent<engine::PhysicsJoint>();

            door = &rt.CreateObject("Door");
            door->SetTag("Pickable");
            door->SetPosition({0, 5, 3});
            doorBody = &door->AddComponent<engine::RigidBody>();
            // A kinematic body is not moved by gravity or by the joint, so the door stays where
            // the test puts it.
            doorBody->SetKinematic(true);
            door->AddComponent<engine::BoxCollider>().SetSize({0.4f, 0.4f, 0.4f});
            auto& pickable = door->AddComponent<game::Pickables>();
            pickable.partName = doorName;
            // Tells the part which joint holds it, so that fitting can release it.
            pickable.joint = joint;
            joint->SetConnectedBody(doorBody);
        });
    }

    // Carries the door into the slot over a few frames.
    void Deliver() {
        // Lets the components start before the door arrives.
        Frames(2);
        // The door's box is 0.4 wide and the slot's volume 0.6, so with equal centres the door
        // lies wholly inside.
        door->SetPosition(slot.object->Position());
        // Gives the physics step time to report the contact and the slot time to react.
        Frames(3);
    }

    car_test::EventLog* log = nullptr;
    Slot slot;
    SceneObject* hook = nullptr;
    engine::PhysicsJoint* joint = nullptr;
    SceneObject* door = nullptr;
    engine::RigidBody* doorBody = nullptr;
};

TEST_F(Fitting, AMatchingPartIsFittedAtEveryLevelAndRaisesItsLevelsEvent) {
    // Indexed by level: index 1 raises the event named by the controller, 3 and 4 raise
    // "LevelNextpart", and 0, 2, 5 and 6 raise nothing. The part is fitted at all seven.
    const std::vector<std::vector<std::string>> expected = {
        {}, {"DoorFitted"}, {}, {"LevelNextpart"}, {"LevelNextpart"}, {}, {}};
    for (int level = 0; level < 7; ++level) {
        SCOPED_TRACE(testing::Message() << "level index " << level);
        Restart();
        BuildFitting(level, "LeftDoor");
        Deliver();
        EXPECT_EQ(log->seen, expected[static_cast<std::size_t>(level)]);
        EXPECT_TRUE(slot.original->ActiveSelf());
        EXPECT_FALSE(slot.label->ActiveSelf());
        EXPECT_TRUE(slot.panel->ActiveSelf());  // only the label goes, not its panel
        EXPECT_FALSE(slot.marker->ActiveSelf());
        // The weld points stay shown after a delivery, whereas fitting at level start hides them.
        EXPECT_TRUE(slot.welds->ActiveSelf());
        EXPECT_FALSE(door->ActiveSelf());
        EXPECT_FALSE(joint->ConnectedBody());  // the machine lets go
        // Unlike a slot fitted at level start, this one keeps its volume.
        EXPECT_NE(slot.object->GetComponent<engine::BoxCollider>(), nullptr);
        EXPECT_EQ(Errors(), 0);
    }
}

// A listener that looks at the car during the event still sees the slot empty and the loose door
// shown. Code that handles the event must not count on the fitted look being there yet.
TEST_F(Fitting, TheEventComesBeforeThePartIsShownFitted) {
    BuildFitting(1, "LeftDoor");
    std::vector<bool> fittedShown;
    std::vector<bool> looseShown;
    // Records both objects' state at the moment of the event. Its pointers are set after it is
    // added, which is enough because Seen is the one method that uses them and it runs during
    // Deliver.
    struct Probe : engine::Component {
        std::vector<bool>* fitted;
        std::vector<bool>* loose;
        SceneObject* original;
        SceneObject* door;
        game::EventManager::EventListener listener;
        void Seen() {
            fitted->push_back(original->ActiveSelf());
            loose->push_back(door->ActiveSelf());
        }
        // The listener has to be filled in before OnEnable registers it.
        void OnCreate() override { listener = {this, &Probe::Seen}; }
        void OnEnable() override { game::EventManager::StartListening("DoorFitted", listener); }
    };
    Build([&](engine::Runtime& rt) {
        auto& p = rt.CreateObject("Probe").AddComponent<Probe>();
        p.fitted = &fittedShown;
        p.loose = &looseShown;
        p.original = slot.original;
        p.door = door;
    });
    Deliver();
    // A single entry in each list also shows that the event was raised just once.
    EXPECT_EQ(fittedShown, std::vector<bool>{false});
    EXPECT_EQ(looseShown, std::vector<bool>{true});
    EXPECT_TRUE(slot.original->ActiveSelf());
}

TEST_F(Fitting, APartOfAnotherNameIsIgnoredAndStaysHeld) {
    // At both levels a matching door would raise an event, a different one at each, so an empty
    // log means the name was refused.
    for (int level : {1, 3}) {
        SCOPED_TRACE(testing::Message() << "level index " << level);
        Restart();
        BuildFitting(level, "leftDoor");  // the name match is case-sensitive
        Deliver();
        EXPECT_TRUE(log->seen.empty());
        EXPECT_TRUE(door->ActiveSelf());
        // The joint lets go when a part is fitted, so a refused one is still held.
        EXPECT_EQ(joint->ConnectedBody().Get(), doorBody);
        EXPECT_FALSE(slot.original->ActiveSelf());
        EXPECT_TRUE(slot.label->ActiveSelf());
    }
}

TEST_F(Fitting, AtTheFittingLevelASlotWithoutAControllerAboveItIsAContentError) {
    BuildFitting(1, "LeftDoor");
    // The slot looks for its controller among the objects above it. Deliver runs two frames before
    // moving the door, so the controller is gone by the time of contact.
    engine::Component::Destroy(*slot.object->GetComponentInParent<game::CarPartsController>());
    Deliver();
    // The error arises inside a frame and not in a call the test makes, so it is read from the
    // log. It appears once, although the door stays in the volume for several frames.
    EXPECT_EQ(Errors("CarPartsController"), 1);
    // The event's name comes from the controller, so without one nothing can be raised.
    EXPECT_TRUE(log->seen.empty());
}

}  // namespace
