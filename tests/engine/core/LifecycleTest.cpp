/*
 * Steps a small runtime by hand and checks when component hooks run, what an error in one of them
 * does, and how objects are found, placed and kept across scene loads. The hook tests hang
 * Recorder components on objects; these append "tag:hook" entries to one shared journal, which is
 * then compared as a whole or counted. Order matters: Build runs a batch of creations whose hooks
 * wait until it closes, Frames advances time by a chosen step, and the journal is cleared in
 * between so that an expectation covers one phase alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Component;
using engine::Ref;
using engine::SceneObject;
using testing_support::Recorder;
using Journal = std::vector<std::string>;

class Lifecycle : public testing_support::SceneFixture {
protected:
    // Tag, journal and order are set after the component is attached. Inside Build that is early
    // enough, since create and enable run only when the batch closes and are logged under the
    // right tag.
    Recorder& Add(SceneObject& o, const std::string& tag, int order = 0) {
        auto& r = o.AddComponent<Recorder>();
        r.tag = tag;
        r.journal = &journal;
        r.order = order;
        return r;
    }
    Journal journal;
};

TEST_F(Lifecycle, HooksRunInFrameOrderWithExecutionOrder) {
    // The object with the higher order is created first, so creation order (b, a) and execution
    // order (a, b) differ and each expectation shows which of the two applies.
    Build([&](engine::Runtime& rt) {
        Add(rt.CreateObject("late"), "b", 5);
        Add(rt.CreateObject("early"), "a", -5);
    });
    // Create and enable run per object in hierarchy order when the batch closes.
    EXPECT_EQ(journal, (Journal{"b:create", "b:enable", "a:create", "a:enable"}));
    journal.clear();
    Frames(1, 0.02f);  // exactly one fixed step
    // Each phase walks both components before the next phase begins, and start comes ahead of the
    // first fixed step.
    EXPECT_EQ(journal, (Journal{"a:start", "b:start", "a:fixed", "b:fixed", "a:update", "b:update",
                                "a:late", "b:late"}));
}

TEST_F(Lifecycle, FrameWalksLeaveOutTypesWithoutTheHookAndKeepOrderAsComponentsComeAndGo) {
    // Most components have no frame hooks; the walks drop them after their first frame. What
    // remains must still run in execution order, also for components added or removed later.
    struct OnlyLate : Component {
        // Has a late hook and no other, at the default order, so it must appear in the late walk
        // alone.
        Journal* journal = nullptr;
        void OnLateUpdate() override { journal->push_back("x:late"); }
    };
    struct Quiet : Component {};
    SceneObject* quiet = nullptr;
    Build([&](engine::Runtime& rt) {
        quiet = &rt.CreateObject("quiet");
        for (int i = 0; i < 3; ++i) quiet->AddComponent<Quiet>();
        rt.CreateObject("only late").AddComponent<OnlyLate>().journal = &journal;
        Add(rt.CreateObject("b"), "b", 5);
    });
    // These frames let the walks drop the hookless types and use up b's start, which is why no
    // "b:start" is expected further down.
    Frames(3, 0.02f);
    // Destroying takes effect at the end of a frame, so the next one completes the removal before
    // new components arrive.
    Rt().Destroy(*quiet);
    Frames(1, 0.02f);
    journal.clear();
    // Its order is its type's, as a game component's is, known when it is attached.
    struct Early : Recorder {
        int ExecutionOrder() const override { return -5; }
    };
    auto& a = Rt().CreateObject("a").AddComponent<Early>();
    a.tag = "a";
    a.journal = &journal;
    SceneObject& c = Rt().CreateObject("c");
    c.AddComponent<Quiet>();
    Add(c, "c", 1);
    // Drops whatever attaching the new components logged; only the two frames below count.
    journal.clear();
    for (int frame = 0; frame < 2; ++frame) Frames(1, 0.02f);
    // The orders are a -5, x 0, c 1 and b 5, so the late walk reads a, x, c, b although b and x
    // were there first. The second frame repeats the first without the starts.
    EXPECT_EQ(journal,
              (Journal{"a:start",  "c:start",  "a:fixed", "c:fixed",  "b:fixed",  "a:update",
                       "c:update", "b:update", "a:late",  "x:late",   "c:late",   "b:late",
                       "a:fixed",  "c:fixed",  "b:fixed", "a:update", "c:update", "b:update",
                       "a:late",   "x:late",   "c:late",  "b:late"}));
}

TEST_F(Lifecycle, InactiveObjectsWaitForActivationAndDeactivationDisablesAtOnce) {
    SceneObject* parent = nullptr;
    Build([&](engine::Runtime& rt) {
        parent = &rt.CreateObject("parent");
        // The parent is off before the child exists, so the child is never active in the hierarchy
        // when the batch closes, and even its create hook waits.
        parent->SetActive(false);
        Add(rt.CreateObject("child", parent), "c");
    });
    EXPECT_TRUE(journal.empty());
    Frames(2, 0.001f);
    EXPECT_TRUE(journal.empty());

    parent->SetActive(true);
    // Both hooks run inside SetActive itself, before any frame.
    EXPECT_EQ(journal, (Journal{"c:create", "c:enable"}));
    journal.clear();
    Frames(1, 0.01f);
    // No "c:fixed" here: the frames so far add up to 0.002 + 0.01 = 0.012 seconds, short of the
    // 0.02 a fixed step takes.
    EXPECT_EQ(journal, (Journal{"c:start", "c:update", "c:late"}));
    journal.clear();

    parent->SetActive(false);
    EXPECT_EQ(journal, (Journal{"c:disable"}));
    journal.clear();
    parent->SetActive(true);  // create and start never run twice
    EXPECT_EQ(journal, (Journal{"c:enable"}));
}

TEST_F(Lifecycle, DeactivatedAndActivatedAgainBeforeItsFirstFrameItStartsOnce) {
    // Each toggle enables the component again while its start step is still pending; a level
    // whose start ran twice would initialise twice.
    struct Case {
        const char* name;
        // Receives both the object and its component, so a case can switch either one off and on.
        std::function<void(SceneObject&, Recorder&)> toggle;
    };
    const std::vector<Case> cases = {
        {"object", [](SceneObject& o, Recorder&) { o.SetActive(false), o.SetActive(true); }},
        {"object twice",
         [](SceneObject& o, Recorder&) {
             for (int i = 0; i < 2; ++i) o.SetActive(false), o.SetActive(true);
         }},
        {"component", [](SceneObject&, Recorder& r) { r.SetEnabled(false), r.SetEnabled(true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneObject* object = nullptr;
        Recorder* recorder = nullptr;
        // Objects of earlier cases stay alive under the same tag, but they have already started,
        // so a "t:start" logged after the clear below belongs to this case.
        Build([&](engine::Runtime& rt) {
            object = &rt.CreateObject(c.name);
            recorder = &Add(*object, "t");
        });
        c.toggle(*object, *recorder);
        journal.clear();
        // Two frames, so that a repeated start would be caught even if it came one frame late.
        Frames(2, 0.01f);
        EXPECT_EQ(std::count(journal.begin(), journal.end(), "t:start"), 1)
            << ::testing::PrintToString(journal);
        journal.clear();
    }
}

TEST_F(Lifecycle, DestroyIsDeferredToTheEndOfTheFrame) {
    struct Killer : Component {
        Ref<SceneObject> victim;
        Ref<SceneObject> seenAfterDestroy;
        void OnUpdate() override {
            // The reference is emptied after the first kill, so later updates do nothing.
            if (!victim) return;
            Destroy(*victim);
            seenAfterDestroy = victim;  // still there until the frame ends
            victim = nullptr;
        }
    };
    SceneObject* victim = nullptr;
    Killer* killer = nullptr;
    Build([&](engine::Runtime& rt) {
        // Created before the victim and with equal order, the killer updates first; the victim's
        // own update in the same frame then proves that the destroy was deferred.
        killer = &rt.CreateObject("killer").AddComponent<Killer>();
        victim = &rt.CreateObject("victim");
        Add(*victim, "v");
        Add(rt.CreateObject("child", victim), "vc");
        killer->victim = victim;
    });
    Ref<SceneObject> ref = victim;
    journal.clear();
    Frames(1, 0.01f);
    // The victim's hooks still ran in this frame; teardown came last, parents first.
    EXPECT_EQ(journal, (Journal{"v:start", "vc:start", "v:update", "vc:update", "v:late", "vc:late",
                                "v:disable", "vc:disable", "v:destroy", "vc:destroy"}));
    EXPECT_FALSE(ref);
    // This reference was copied while the victim still existed, yet it turns empty as well:
    // references follow the object's life, not the moment they were taken.
    EXPECT_FALSE(killer->seenAfterDestroy);
    EXPECT_EQ(Rt().Find("victim"), nullptr);
    // Using a dead reference throws an error the runtime can report, instead of reaching into a
    // destroyed object.
    EXPECT_THROW(ref->Name(), engine::ContentError);
}

TEST_F(Lifecycle, ContentErrorIsLoggedWithObjectComponentAndHookAndTheFrameGoesOn) {
    struct Broken : Component {
        Ref<SceneObject> missing;
        // The reference is never set, so using it throws out of the hook on every update.
        void OnUpdate() override { missing->SetActive(false); }
    };
    Build([&](engine::Runtime& rt) {
        rt.CreateObject("Holder").AddComponent<Broken>();
        Add(rt.CreateObject("after"), "after");
    });
    journal.clear();
    Frames(2, 0.01f);
    // Two frames give two lines: a failing component is not switched off after its first error.
    EXPECT_EQ(Errors("object \"Holder\", component Broken, update: missing reference"), 2);
    // The component after the broken one kept running.
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "after:update"), 2);
}

// The content names its fields: an empty one is reported with its name, and a check at start
// reports it without stopping the hook; an empty asset slot the same way.
TEST_F(Lifecycle, AnEmptyFieldIsNamedWhenTheContentKnowsItAndAStartCheckGoesOn) {
    struct Holder : Component {
        Ref<SceneObject> point;
        engine::AssetRef<int> clip;
        bool startEnded = false;
        void OnStart() override {
            // Logs the empty field and returns, unlike a dereference, which would end the hook
            // here.
            engine::ExpectSet(*this, "start", point);
            // Finds this very component on its owner, so it must log nothing.
            engine::ExpectComponent<Holder>(*this, "start", Owner(), "for a second one");
            startEnded = true;
        }
        void OnUpdate() override { *clip = 1; }
    };
    // Static, so that the namer below can read the addresses without capturing anything.
    static const void* named[2];
    Holder* holder = nullptr;
    Build([&](engine::Runtime& rt) { holder = &rt.CreateObject("H").AddComponent<Holder>(); });
    named[0] = &holder->point;
    named[1] = &holder->clip;
    // Maps a field's address to its name; an empty string means the address is unknown.
    engine::SetFieldNamer([](const void* address) -> std::string {
        if (address == named[0]) return "Holder.point of \"H\"";
        if (address == named[1]) return "Holder.clip of \"H\"";
        return {};
    });
    Frames(1, 0.01f);
    // The namer is set globally and knows addresses of this test's objects, so it is taken out
    // before they go.
    engine::SetFieldNamer(nullptr);
    EXPECT_TRUE(holder->startEnded);
    EXPECT_EQ(Errors("object \"H\", component Holder, start: missing reference to SceneObject "
                     "(Holder.point of \"H\")"),
              1);
    EXPECT_EQ(Errors("update: missing asset int (Holder.clip of \"H\")"), 1);
    // A component found on the object: nothing to say.
    EXPECT_EQ(Errors("has no Holder"), 0);
    EXPECT_EQ(Errors(), 2);
}

TEST_F(Lifecycle, SearchesAndComponentLookups) {
    struct Marker : Component {};
    SceneObject* root = nullptr;
    SceneObject* leaf = nullptr;
    Build([&](engine::Runtime& rt) {
        root = &rt.CreateObject("Root");
        SceneObject& mid = rt.CreateObject("Mid", root);
        leaf = &rt.CreateObject("Leaf", &mid);
        mid.AddComponent<Marker>();
        SceneObject& hidden = rt.CreateObject("Hidden", root);
        hidden.AddComponent<Marker>();
        hidden.SetActive(false);
    });
    EXPECT_EQ(Rt().Find("Leaf"), leaf);
    EXPECT_EQ(Rt().Find("Hidden"), nullptr);  // only active objects
    // A lookup by full path also reaches inactive objects.
    EXPECT_NE(Rt().FindPath("Root/Hidden"), nullptr);
    // The search climbs from Leaf to Mid, which is child 0 because it was created before Hidden.
    EXPECT_EQ(leaf->GetComponentInParent<Marker>(), root->Child(0).GetComponent<Marker>());
    // By default only Mid's marker counts; passing true adds the one on the inactive object.
    EXPECT_EQ(root->GetComponentsInChildren<Marker>().size(), 1u);
    EXPECT_EQ(root->GetComponentsInChildren<Marker>(true).size(), 2u);
    EXPECT_EQ(Rt().FindComponents<Marker>().size(), 1u);
    EXPECT_EQ(leaf->Path(), "Root/Mid/Leaf");
    EXPECT_THROW(leaf->Child(0), engine::ContentError);
}

TEST_F(Lifecycle, WorldAndLocalTransformsAndEulerConvention) {
    SceneObject& parent = Rt().CreateObject("p");
    SceneObject& child = Rt().CreateObject("c", &parent);
    parent.SetPosition({1, 2, 3});
    parent.SetEulerAngles({0, 90, 0});
    // One unit along the parent's +z becomes one along world +x, so (1, 2, 3) leads to (2, 2, 3).
    child.SetLocalPosition({0, 0, 1});
    // +z of a parent turned 90 degrees about y points along +x.
    EXPECT_NEAR(child.Position().x, 2.0f, 1e-5f);
    EXPECT_NEAR(child.Position().z, 3.0f, 1e-5f);
    // Sets the world position, so the local one has to cancel out the parent's offset and turn.
    child.SetPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(child.Position()), 0.0f, 1e-5f);

    struct Case {
        engine::Vec3 euler;
    };
    // Includes angles above 180 and an x of 89, close to 90, where turns about y and z merge and
    // angles are hardest to recover.
    for (const Case& c : {Case{{10, 20, 30}}, Case{{350, 0, 5}}, Case{{45, 270, 300}},
                          Case{{0, 0, 0}}, Case{{89, 10, 0}}}) {
        const engine::Vec3 back = engine::EulerFromQuat(engine::QuatFromEuler(c.euler));
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(back[i], 0.0f);
            EXPECT_LT(back[i], 360.0f);
        }
        // Different angle triples can describe one rotation, so the rotations are compared instead
        // of the angles. A quaternion and its negative are the same rotation, hence the absolute
        // value; 1 means equal.
        const float d =
            glm::abs(glm::dot(engine::QuatFromEuler(back), engine::QuatFromEuler(c.euler)));
        EXPECT_NEAR(d, 1.0f, 1e-4f) << c.euler.x << " " << c.euler.y << " " << c.euler.z;
    }
    // z first, then x, then y: a pure (0, 0, -10) reads back as 350.
    EXPECT_NEAR(engine::EulerFromQuat(engine::QuatFromEuler({0, 0, -10})).z, 350.0f, 1e-3f);
}

TEST_F(Lifecycle, SurvivorsOutliveSceneLoadsAndDontSaveObjectsToo) {
    Rt().RegisterScene("A", [&](engine::Runtime& rt) { Add(rt.CreateObject("a"), "a"); });
    Rt().RegisterScene("B", [&](engine::Runtime& rt) { Add(rt.CreateObject("b"), "b"); });
    Rt().LoadSceneNow("A");
    SceneObject& keeper = Rt().CreateObject("keeper");
    keeper.DontDestroyOnLoad();
    SceneObject& hidden = Rt().CreateObject("hidden");
    // The flag alone must carry the object over, without the call made for keeper.
    hidden.SetFlags(engine::DontSave);
    Ref<SceneObject> a = Rt().Find("a");
    Rt().LoadScene("B");
    Frames(1);
    EXPECT_FALSE(a);
    EXPECT_NE(Rt().Find("keeper"), nullptr);
    EXPECT_NE(Rt().Find("hidden"), nullptr);
    EXPECT_NE(Rt().Find("b"), nullptr);
    EXPECT_EQ(Rt().ActiveSceneName(), "B");
    // Indices follow registration: A has 0, B has 1.
    EXPECT_EQ(Rt().ActiveSceneBuildIndex(), 1);
}

}  // namespace
