#include "game/core/EventManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace game {

EventManager* EventManager::Instance() {
    EventManager* bus = eventManager.Get();
    if (bus == nullptr) {
        bus = engine::Runtime::Current().FindComponent<EventManager>();
        eventManager = bus;
    }
    if (bus != nullptr) {
        if (!bus->eventDictionary) bus->eventDictionary.emplace();
        return bus;
    }
    engine::Log::Error(
        "There needs to be One Active Eventmanager sctript on gameObejct in Your Scene");
    return nullptr;
}

void EventManager::StartListening(std::string_view eventName, const EventListener& listener) {
    EventManager* bus = Instance();
    if (bus == nullptr) return;
    ListenerMap& map = *bus->eventDictionary;
    auto it = map.find(eventName);
    if (it == map.end()) it = map.emplace(std::string(eventName), engine::ListenerList<>{}).first;
    it->second.Add(listener);
}

void EventManager::StopListening(std::string_view eventName, const EventListener& listener) {
    // Subscribers disabled while their scene is torn down must not search for a new bus.
    if (!eventManager) return;
    EventManager* bus = Instance();
    if (bus == nullptr) return;
    ListenerMap& map = *bus->eventDictionary;
    auto it = map.find(eventName);
    if (it != map.end()) it->second.Remove(listener);
}

void EventManager::TriggerEvent(std::string_view eventName) {
    EventManager* bus = Instance();
    if (bus == nullptr) return;
    ListenerMap& map = *bus->eventDictionary;
    auto it = map.find(eventName);
    if (it != map.end()) it->second.Raise();
}

}  // namespace game
