#include <gtest/gtest.h>

#include "engine/core/Listener.h"
#include "engine/scene/Runtime.h"
#include "tests/support/SceneFixture.h"

namespace {

struct Target : engine::Component {
    std::vector<std::string>* calls = nullptr;
    engine::ListenerList<>* list = nullptr;
    engine::Ref<engine::SceneObject> missing;
    void A() { calls->push_back("A"); }
    void B() { calls->push_back("B"); }
    void RemoveA() {
        calls->push_back("removeA");
        list->Remove(engine::Listener<>(this, &Target::A));
        list->Add(engine::Listener<>(this, &Target::B));  // joins the next raise only
    }
    void Throws() { missing->SetActive(true); }
    void Say(std::string word) { calls->push_back(word); }
};

class Listeners : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        t = &Rt().CreateObject("T").AddComponent<Target>();
        t->calls = &calls;
        t->list = &list;
    }
    Target* t = nullptr;
    std::vector<std::string> calls;
    engine::ListenerList<> list;
};

TEST_F(Listeners, RaisingWalksTheEntriesPresentWhenItBegan) {
    list.Add({t, &Target::RemoveA});
    list.Add({t, &Target::A});
    list.Add({t, &Target::A});
    list.Raise();
    // A was removed by the first listener: skipped; B was added: not called this time.
    EXPECT_EQ(calls, (std::vector<std::string>{"removeA"}));
    calls.clear();
    list.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"removeA", "B"}));
}

TEST_F(Listeners, ErrorsAndDestroyedTargetsAreLoggedAndTheRestRun) {
    auto& other = Rt().CreateObject("Gone").AddComponent<Target>();
    list.Add({t, &Target::Throws});
    list.Add({&other, &Target::A});
    list.Add({t, &Target::A});
    engine::Component::Destroy(other.Owner());
    Frames(1);
    list.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Errors("listener"), 2);
}

// A control whose listener finds its component gone is the one that knows where it happened:
// the line names the control and the type of what it was bound to.
TEST_F(Listeners, AListenerWhoseComponentIsGoneIsReportedByTheControlThatRaisedIt) {
    auto& gone = Rt().CreateObject("Panel").AddComponent<Target>();
    auto& button = Rt().CreateObject("Canvas").AddComponent<Target>();
    list.Add({&gone, &Target::A});
    list.Add({t, &Target::A});
    engine::Component::Destroy(gone);
    Frames(1);
    list.RaiseFrom(button);
    EXPECT_EQ(calls, (std::vector<std::string>{"A"}));
    EXPECT_EQ(Errors("content error in object \"Canvas\", component Target, listener: listener "
                     "bound to a destroyed Target"),
              1);
    // Raised on no one's behalf, it still names the type it lacks.
    list.Raise();
    EXPECT_EQ(Errors("(destroyed component), listener: listener bound to a destroyed Target"), 1);
}

TEST_F(Listeners, BoundArgumentsAndEquality) {
    auto hello = engine::Listener<>::WithArgument(t, &Target::Say, std::string("hello"));
    list.Add(hello);
    list.Add(engine::Listener<>::WithArgument(t, &Target::Say, std::string("bye")));
    list.Raise();
    EXPECT_EQ(calls, (std::vector<std::string>{"hello", "bye"}));
    list.Remove(engine::Listener<>::WithArgument(t, &Target::Say, std::string("hello")));
    EXPECT_EQ(list.Count(), 1u);
    EXPECT_FALSE(engine::Listener<>(t, &Target::A) == engine::Listener<>(t, &Target::B));
}

}  // namespace
