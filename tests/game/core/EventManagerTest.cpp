#include <gtest/gtest.h>

#include <array>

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

// Every name reaches its own listeners only: names that share their first and last eight
// bytes and their length, the empty name (a default view is the same name), and many more
// names than the table holds at first.
TEST_F(Bus, EachNameReachesItsOwnListenersOnly) {
    EventManager& bus = AddBus();
    std::vector<std::string> names = {"PartFitted_LeftDoor_Slot",
                                      "PartFitted_RigtDoor_Slot",
                                      "",
                                      "CarWelding",
                                      "CarWeldinG",
                                      "A",
                                      "AB"};
    for (int i = 0; i < 100; ++i) names.push_back("Part" + std::to_string(i));
    for (const std::string& name : names) AddSubscriber(name.empty() ? "(empty)" : name, name);
    ASSERT_EQ(bus.eventDictionary->size(), names.size());

    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        calls.clear();
        EventManager::TriggerEvent(name);
        EXPECT_EQ(calls, (std::vector<std::string>{name.empty() ? "(empty)" : name}));
    }
    calls.clear();
    EventManager::TriggerEvent(std::string_view{});
    EXPECT_EQ(calls, (std::vector<std::string>{"(empty)"}));
    EXPECT_EQ(EventManager::NameHash{}(std::string_view{}), EventManager::NameHash{}(""));
    EXPECT_EQ(Errors(), 0);
}

// A name hashed when the game is built and the same name hashed at run time agree, at every
// length the hash reads differently; so do the game's own event names.
TEST_F(Bus, NamesHashedAtBuildTimeMatchTheSameNamesAtRunTime) {
    static constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTU";
    constexpr auto built = [] {
        std::array<std::size_t, kLetters.size() + 1> h{};
        for (std::size_t n = 0; n <= kLetters.size(); ++n) {
            h[n] = game::EventNameHash::Of(kLetters.substr(0, n));
        }
        return h;
    }();
    for (std::size_t n = 0; n <= kLetters.size(); ++n) {
        const std::string name(kLetters.substr(0, n));
        EXPECT_EQ(EventManager::NameHash{}(name), built[n]) << "length " << n;
    }
    for (const game::EventName& e : {game::events::kCarWelding, game::events::kStopWelding,
                                     game::events::kNextWelding, game::events::kCarPaintEvent,
                                     game::events::kCarStoppaint, game::events::kLevelNextpart}) {
        EXPECT_EQ(e.hash, game::EventName(std::string(e.name)).hash) << e.name;
    }
}

// A listener that subscribes new names while it is being raised grows the table under the
// raise; the raise goes on over its own list.
TEST_F(Bus, SubscribingNewNamesDuringARaiseKeepsTheRaiseIntact) {
    struct Grower : engine::Component {
        std::vector<std::string>* calls;
        EventManager::EventListener grow, after;
        void Grow() {
            for (int i = 0; i < 200; ++i) {
                EventManager::StartListening("New" + std::to_string(i), after);
            }
            calls->push_back("grew");
        }
        void After() { calls->push_back("after"); }
    };
    EventManager& bus = AddBus();
    auto& g = Rt().CreateObject("g").AddComponent<Grower>();
    g.calls = &calls;
    g.grow = {&g, &Grower::Grow};
    g.after = {&g, &Grower::After};
    EventManager::StartListening("Grow", g.grow);
    EventManager::StartListening("Grow", g.after);
    EventManager::TriggerEvent("Grow");
    EXPECT_EQ(calls, (std::vector<std::string>{"grew", "after"}));
    EXPECT_EQ(bus.eventDictionary->size(), 201u);
    calls.clear();
    EventManager::TriggerEvent("New199");
    EXPECT_EQ(calls, (std::vector<std::string>{"after"}));
}

}  // namespace
