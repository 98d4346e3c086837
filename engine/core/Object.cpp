#include "engine/core/Object.h"

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// One table for the whole process: the game runs on one thread, and handles stay comparable
// across runtimes (a handle kept from an earlier test's runtime reads as gone, never as a
// different object, because generations only grow).
struct SlotTable {
    std::vector<Slot> slots;
    std::vector<std::uint32_t> freeSlots;
};

SlotTable& Table() {
    static SlotTable table;
    return table;
}

}  // namespace

Object::Object() {
    SlotTable& t = Table();
    std::uint32_t index;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    }
    t.slots[index].object = this;
    handle_ = Handle{index, t.slots[index].generation};
}

Object::~Object() {
    SlotTable& t = Table();
    Slot& slot = t.slots[handle_.index];
    slot.object = nullptr;
    ++slot.generation;
    t.freeSlots.push_back(handle_.index);
}

Object* Object::Resolve(Handle handle) {
    const SlotTable& t = Table();
    if (handle.index >= t.slots.size()) return nullptr;
    const Slot& slot = t.slots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace engine
