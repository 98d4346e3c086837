#include <gtest/gtest.h>

#include "game/core/EventManager.h"
#include "tests/support/SceneFixture.h"

namespace {

using game::EventManager;

// A subscriber as the game writes them: listeners built on create, subscribed on enable,
// unsubscribed on disable.
struct Subscriber : engine::Component {
    std::string eventName = "Ping";
    std::vector<std::string>* calls = nullptr;
    std::string tag;
    EventManager::EventListener listener;

    void Ping() { calls->push_back(tag); }

protected:
    void OnCreate() override { listener = {this, &Subscriber::Ping}; }
    void OnEnable() override { EventManager::StartListening(eventName, listener); }
    void OnDisable() override { EventManager::StopListening(eventName, listener); }
};

class Bus : public testing_support::SceneFixture {
protected:
    Subscriber& AddSubscriber(const std::string& tag, const std::string& eventName = "Ping") {
        engine::SceneObject& o = Rt().CreateObject(tag);
        o.SetActive(false);
        auto& s = o.AddComponent<Subscriber>();
        s.tag = tag;
        s.eventName = eventName;
        s.calls = &calls;
        o.SetActive(true);
        return s;
    }
    EventManager& AddBus() { return Rt().CreateObject("Bus").AddComponent<EventManager>(); }
    std::vector<std::string> calls;
};

TEST_F(Bus, ListenerListRules) {
    EventManager& bus = AddBus();
    Subscriber& a = AddSubscriber("a");
    Subscriber& b = AddSubscriber("b");
    // Subscribed twice: runs twice per raise; one unsubscription removes both.
    EventManager::StartListening("Ping", a.listener);
    EventManager::TriggerEvent("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "a"}));

    calls.clear();
    EventManager::StopListening("Ping", a.listener);
    EventManager::TriggerEvent("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));

    // Names match exactly; unknown names do nothing and add no entry.
    calls.clear();
    EventManager::TriggerEvent("ping");
    EventManager::TriggerEvent("Nobody");
    EventManager::StopListening("Nobody", a.listener);
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(bus.eventDictionary->size(), 1u);

    // A name whose list went empty stays in the map and is reused.
    b.Owner().SetActive(false);
    EXPECT_EQ(bus.eventDictionary->count("Ping"), 1u);
    EXPECT_EQ(bus.eventDictionary->at("Ping").Count(), 0u);
    b.Owner().SetActive(true);
    EventManager::TriggerEvent("Ping");
    EXPECT_EQ(calls, (std::vector<std::string>{"b"}));
    EXPECT_EQ(Errors(), 0);
}

TEST_F(Bus, NestedRaisesRunEveryListenerOnTheCallersStack) {
    struct Chain : engine::Component {
        std::vector<std::string>* calls;
        EventManager::EventListener first, second;
        void First() {
            calls->push_back("first");
            EventManager::TriggerEvent("Second");
            calls->push_back("first again");
        }
        void Second() { calls->push_back("second"); }
    };
    AddBus();
    auto& c = Rt().CreateObject("c").AddComponent<Chain>();
    c.calls = &calls;
    c.first = {&c, &Chain::First};
    c.second = {&c, &Chain::Second};
    EventManager::StartListening("First", c.first);
    EventManager::StartListening("Second", c.second);
    EventManager::TriggerEvent("First");
    EXPECT_EQ(calls, (std::vector<std::string>{"first", "second", "first again"}));
}

TEST_F(Bus, TwoSubscribersUnderOneNameBothRun) {
    AddBus();
    AddSubscriber("x", "PartFitted");
    AddSubscriber("y", "PartFitted");
    EventManager::TriggerEvent("PartFitted");
    EXPECT_EQ(calls, (std::vector<std::string>{"x", "y"}));
}

TEST_F(Bus, MissingBusLogsForSubscribeAndRaiseButNotForUnsubscribe) {
    const std::string message =
        "There needs to be One Active Eventmanager sctript on gameObejct in Your Scene";
    Subscriber& s = AddSubscriber("s");  // StartListening in OnEnable: no bus
    EventManager::TriggerEvent("Ping");
    EXPECT_EQ(Errors(message), 2);
    s.Owner().SetActive(false);  // StopListening: nothing stored, no search, no error
    EXPECT_EQ(Errors(message), 2);
    EXPECT_TRUE(calls.empty());
}

TEST_F(Bus, SubscribersDisabledAfterTheBusIsGoneStaySilentAndTheNextSceneStartsEmpty) {
    Rt().RegisterScene(
        "One", [](engine::Runtime& rt) { rt.CreateObject("Bus").AddComponent<EventManager>(); });
    Rt().RegisterScene(
        "Two", [](engine::Runtime& rt) { rt.CreateObject("Bus").AddComponent<EventManager>(); });
    Rt().LoadSceneNow("One");
    Subscriber& s = AddSubscriber("s");
    EventManager::TriggerEvent("Ping");
    ASSERT_EQ(calls.size(), 1u);
    engine::Ref<EventManager> first = EventManager::eventManager;

    // The bus goes first; the subscriber is disabled after it, during the same teardown.
    engine::Component::Destroy(*Rt().Find("Bus"));
    Frames(1);
    EXPECT_FALSE(first);
    s.Owner().SetActive(false);
    EXPECT_EQ(Errors(), 0);

    Rt().LoadSceneNow("Two");
    EventManager* second = EventManager::Instance();
    ASSERT_NE(second, nullptr);
    EXPECT_TRUE(second->eventDictionary->empty());
}

}  // namespace
