#pragma once

#include <optional>
#include <string_view>

#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"
#include "game/core/EventTable.h"

namespace game {

/// The scene's string-keyed event bus. Placed once in the gameplay scene; found on first use.
/// Subscribers build their listeners when created, subscribe when enabled and unsubscribe
/// when disabled. Events carry no data; raising runs every listener on the caller's stack.
class EventManager : public engine::Component {
public:
    using EventListener = engine::Listener<>;
    /// Hashes event names; looks up by string_view without making a string.
    using NameHash = EventNameHash;
    /// Event name to listener list.
    using ListenerMap = EventTable;

    /// The bus component of the loaded scene, or none.
    static inline engine::Ref<EventManager> eventManager;
    /// Event name to listener list; made on first use of the bus, entries are never removed.
    std::optional<ListenerMap> eventDictionary;

    /// Finds the bus if it is not stored yet and makes sure its map exists; logs an error and
    /// returns null when the scene has none.
    static EventManager* Instance() {
        EventManager* bus = eventManager.Get();
        return bus != nullptr && bus->eventDictionary ? bus : FindInstance();
    }
    /// Appends the listener to the list of `eventName`.
    static void StartListening(const EventName& eventName, const EventListener& listener);
    /// Removes every entry of the listener; does nothing at all once the bus is gone.
    static void StopListening(const EventName& eventName, const EventListener& listener);
    /// Runs the listeners of `eventName` now. With a name of `events`, hashed when the game is
    /// built, raising is one table probe and a walk of the list.
    static void TriggerEvent(const EventName& eventName) {
        EventManager* bus = Instance();
        if (bus == nullptr) return;
        if (engine::ListenerList<>* list = bus->eventDictionary->Find(eventName)) list->Raise();
    }

private:
    // Instance's search, off the path of every raise.
    static EventManager* FindInstance();
};

/// The names of the events the game raises and listens to.
namespace events {
inline constexpr EventName kCarWelding = "CarWelding";
inline constexpr EventName kStopWelding = "StopWelding";
inline constexpr EventName kNextWelding = "NextWelding";
inline constexpr EventName kCarPaintEvent = "CarPaintEvent";
inline constexpr EventName kCarStoppaint = "CarStoppaint";
inline constexpr EventName kLevelNextpart = "LevelNextpart";
}  // namespace events

}  // namespace game
