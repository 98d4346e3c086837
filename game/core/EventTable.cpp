/*
 * Adds names by linear probing; slots hold bare pointers to separately owned entries, so growth
 * moves no listener list.
 */
#include "game/core/EventTable.h"

#include <stdexcept>

namespace game {

engine::ListenerList<>& EventTable::FindOrAdd(const EventName& name) {
    if (engine::ListenerList<>* found = Find(name)) return *found;
    // Keeps the table at most half full: with 16 slots the eighth name still fits (16 > 16 fails),
    // and the ninth doubles the table to 32.
    if ((entries_.size() + 1) * 2 > slots_.size()) {
        // Twice the size, placed again; the entries themselves stay put.
        std::vector<Slot> old(slots_.empty() ? 16 : slots_.size() * 2);
        old.swap(slots_);
        for (const Slot& s : old) {
            if (s.entry != nullptr) Place(s.hash, s.entry);
        }
    }
    entries_.push_back(std::make_unique<Entry>(Entry{std::string(name.name), {}}));
    Place(name.hash, entries_.back().get());
    return entries_.back()->listeners;
}

void EventTable::Place(std::size_t hash, Entry* entry) {
    const std::size_t mask = slots_.size() - 1;
    // Probes in the same order as Find: hash 31 in 16 slots starts at 15 and, if that is taken,
    // wraps to 0.
    std::size_t i = hash & mask;
    while (slots_[i].entry != nullptr) i = (i + 1) & mask;
    slots_[i] = {hash, entry};
}

engine::ListenerList<>& EventTable::at(const EventName& name) const {
    engine::ListenerList<>* found = Find(name);
    if (found == nullptr) throw std::out_of_range("no event named " + std::string(name.name));
    return *found;
}

}  // namespace game
