/*
 * Keeps the slot table behind object handles, and builds the error for absent references.
 * Construction claims a slot and destruction retires it, so a stale handle resolves to null.
 */
#include "engine/core/Object.h"

#include "engine/core/Ref.h"

namespace engine {
namespace detail {
std::vector<ObjectSlot> g_objectSlots;
std::vector<std::uint32_t> g_freeObjectSlots;
}  // namespace detail

using detail::g_freeObjectSlots;
using detail::g_objectSlots;

Object::Object() {
    std::uint32_t index;
    if (!g_freeObjectSlots.empty()) {
        index = g_freeObjectSlots.back();
        g_freeObjectSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(g_objectSlots.size());
        g_objectSlots.emplace_back();
    }
    g_objectSlots[index].object = this;
    handle_ = Handle{index, g_objectSlots[index].generation};
}

Object::~Object() {
    detail::ObjectSlot& slot = g_objectSlots[handle_.index];
    slot.object = nullptr;
    // Outdates old handles before the slot is reused: after {3, 1} dies, slot 3 has generation 2
    // and its next object gets {3, 2}.
    ++slot.generation;
    g_freeObjectSlots.push_back(handle_.index);
}

namespace {
FieldNamer g_fieldNamer = nullptr;
}  // namespace

void SetFieldNamer(FieldNamer namer) {
    g_fieldNamer = namer;
}

void ThrowMissing(const void* address, const std::string& what) {
    std::string message = "missing " + what;
    if (g_fieldNamer != nullptr) {
        const std::string field = g_fieldNamer(address);
        // An empty name means the namer does not know the address, so the message stays without
        // brackets.
        if (!field.empty()) message += " (" + field + ")";
    }
    throw ContentError(message);
}

}  // namespace engine
