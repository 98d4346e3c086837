/*
 * Finds the scene's bus and edits its listener lists: subscribing may search for the bus and adds
 * a missing name, while unsubscribing uses only a bus already stored and adds none.
 */
#include "game/core/EventManager.h"

#include "engine/core/Log.h"
#include "engine/scene/Runtime.h"

namespace game {

EventManager* EventManager::FindInstance() {
    EventManager* bus = eventManager.Get();
    if (bus == nullptr) {
        bus = engine::Runtime::Current().FindComponent<EventManager>();
        eventManager = bus;
    }
    if (bus != nullptr) {
        // A stored bus can still lack its map, and the callers here dereference the map unchecked,
        // so it is made before the bus is returned.
        if (!bus->eventDictionary) bus->eventDictionary.emplace();
        return bus;
    }
    engine::Log::Error(
        "There needs to be One Active Eventmanager sctript on gameObejct in Your Scene");
    return nullptr;
}

void EventManager::StartListening(const EventName& eventName, const EventListener& listener) {
    EventManager* bus = Instance();
    if (bus == nullptr) return;
    bus->eventDictionary->FindOrAdd(eventName).Add(listener);
}

void EventManager::StopListening(const EventName& eventName, const EventListener& listener) {
    // Subscribers disabled while their scene is torn down must not search for a new bus.
    if (!eventManager) return;
    EventManager* bus = Instance();
    if (bus == nullptr) return;
    if (engine::ListenerList<>* list = bus->eventDictionary->Find(eventName)) {
        list->Remove(listener);
    }
}

}  // namespace game
