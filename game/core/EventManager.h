#pragma once

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "engine/core/Listener.h"
#include "engine/core/Ref.h"
#include "engine/scene/Component.h"

namespace game {

/// The scene's string-keyed event bus. Placed once in the gameplay scene; found on first use.
/// Subscribers build their listeners when created, subscribe when enabled and unsubscribe
/// when disabled. Events carry no data; raising runs every listener on the caller's stack.
class EventManager : public engine::Component {
public:
    using EventListener = engine::Listener<>;
    /// Hashes event names; looks up by string_view without making a string.
    struct NameHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view name) const noexcept {
            // Event names are short and differ in their ends: mixing the length with the first
            // and last eight bytes separates them at a few instructions per raise.
            std::uint64_t head = 0;
            std::uint64_t tail = 0;
            const std::size_t n = name.size();
            std::memcpy(&head, name.data(), n < 8 ? n : 8);
            if (n > 8) std::memcpy(&tail, name.data() + n - 8, 8);
            std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull)) + n;
            h ^= h >> 29;
            h *= 0xBF58476D1CE4E5B9ull;
            return static_cast<std::size_t>(h ^ (h >> 32));
        }
    };
    using ListenerMap =
        std::unordered_map<std::string, engine::ListenerList<>, NameHash, std::equal_to<>>;

    /// The bus component of the loaded scene, or none.
    static inline engine::Ref<EventManager> eventManager;
    /// Event name to listener list; made on first use of the bus, entries are never removed.
    std::optional<ListenerMap> eventDictionary;

    /// Finds the bus if it is not stored yet and makes sure its map exists; logs an error and
    /// returns null when the scene has none.
    static EventManager* Instance();
    /// Appends the listener to the list of `eventName`.
    static void StartListening(std::string_view eventName, const EventListener& listener);
    /// Removes every entry of the listener; does nothing at all once the bus is gone.
    static void StopListening(std::string_view eventName, const EventListener& listener);
    /// Runs the listeners of `eventName` now.
    static void TriggerEvent(std::string_view eventName);
};

/// The names of the events the game raises and listens to.
namespace events {
inline constexpr std::string_view kCarWelding = "CarWelding";
inline constexpr std::string_view kStopWelding = "StopWelding";
inline constexpr std::string_view kNextWelding = "NextWelding";
inline constexpr std::string_view kCarPaintEvent = "CarPaintEvent";
inline constexpr std::string_view kCarStoppaint = "CarStoppaint";
inline constexpr std::string_view kLevelNextpart = "LevelNextpart";
}  // namespace events

}  // namespace game
