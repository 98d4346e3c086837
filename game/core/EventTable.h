#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Listener.h"

namespace game {

/// Hashes event names. Event names are short and differ in their ends: mixing the length with
/// the first and last eight bytes separates them at a few instructions per raise. Worked out
/// by the compiler for constant names, and with whole-word loads for the others.
struct EventNameHash {
    using is_transparent = void;
    std::size_t operator()(std::string_view name) const noexcept { return Of(name); }

    static constexpr std::size_t Of(std::string_view name) noexcept {
        const std::size_t n = name.size();
        std::uint64_t head = 0;
        std::uint64_t tail = 0;
        if (std::is_constant_evaluated()) {
            for (std::size_t i = 0; i < n && i < 8; ++i) head |= Byte(name[i]) << (8 * i);
            for (std::size_t i = 0; n > 8 && i < 8; ++i) tail |= Byte(name[n - 8 + i]) << (8 * i);
        } else {
            // The same bytes as above, read without a copy of a variable length, which would
            // stall the load that follows it. An empty view may hold no pointer at all.
            const char* p = name.data();
            if (n >= 8) {
                head = Load<std::uint64_t>(p);
                if (n > 8) tail = Load<std::uint64_t>(p + n - 8);
            } else if (n >= 4) {
                head = Load<std::uint32_t>(p) |
                       (std::uint64_t{Load<std::uint32_t>(p + n - 4)} << (8 * (n - 4)));
            } else if (n > 0) {
                head =
                    Byte(p[0]) | Byte(p[n / 2]) << (8 * (n / 2)) | Byte(p[n - 1]) << (8 * (n - 1));
            }
        }
        std::uint64_t h = (head ^ (tail * 0x9E3779B97F4A7C15ull)) + n;
        h ^= h >> 29;
        h *= 0xBF58476D1CE4E5B9ull;
        return static_cast<std::size_t>(h ^ (h >> 32));
    }

private:
    static constexpr std::uint64_t Byte(char c) { return static_cast<unsigned char>(c); }
    template <class T>
    static T Load(const char* p) {
        T v;
        std::memcpy(&v, p, sizeof v);
        return v;
    }
};

/// An event name with its hash worked out once: at build time for the names of `events`.
/// Made from any string, so that the bus keeps its string-keyed interface.
struct EventName {
    std::string_view name;
    std::size_t hash = 0;

    constexpr EventName(std::string_view n) : name(n), hash(EventNameHash::Of(n)) {}
    constexpr EventName(const char* n) : EventName(std::string_view(n)) {}
    EventName(const std::string& n) : EventName(std::string_view(n)) {}
    constexpr operator std::string_view() const { return name; }
};

/// The event bus's map from event name to listener list. Open addressing over a power-of-two
/// table that keeps each name's hash, so that finding a name costs one hash, a mask and
/// nearly always one string comparison: no division, no walk of a bucket list. Entries are
/// never removed, and a list stays where it is while the table grows, so a listener may
/// subscribe new names during a raise. Owned by the EventManager; main thread only.
class EventTable {
public:
    /// The list of `name`, or null when nobody ever subscribed to it.
    engine::ListenerList<>* Find(const EventName& name) const {
        if (slots_.empty()) return nullptr;
        const std::size_t hash = name.hash;
        const std::size_t mask = slots_.size() - 1;
        // The table is at most half full, so the probe always meets an empty slot.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.entry == nullptr) return nullptr;
            if (slot.hash == hash && slot.entry->name == name.name) return &slot.entry->listeners;
        }
    }
    /// The list of `name`, added empty when it is not there yet.
    engine::ListenerList<>& FindOrAdd(const EventName& name);

    /// Names in the table.
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    /// 1 when the name is in the table, else 0.
    std::size_t count(const EventName& name) const { return Find(name) != nullptr ? 1 : 0; }
    /// The list of `name`; throws std::out_of_range when it is not there.
    engine::ListenerList<>& at(const EventName& name) const;

private:
    struct Entry {
        std::string name;
        engine::ListenerList<> listeners;
    };
    struct Slot {
        std::size_t hash = 0;
        Entry* entry = nullptr;
    };
    void Place(std::size_t hash, Entry* entry);

    std::vector<Slot> slots_;
    std::vector<std::unique_ptr<Entry>> entries_;
};

}  // namespace game
