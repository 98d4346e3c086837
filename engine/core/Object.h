#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

/// Index and generation of a live engine object; a handle whose generation no longer matches
/// its slot names an object that is gone.
struct Handle {
    std::uint32_t index = UINT32_MAX;
    std::uint32_t generation = 0;
    bool operator==(const Handle&) const = default;
};

/// Base of scene objects and components: registers itself in the process-wide slot table so
/// that weak references can tell whether it still exists.
class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    /// This object's handle; stays valid until the object is deleted.
    Handle GetHandle() const { return handle_; }

    /// The object a handle names, or null when it is gone.
    static Object* Resolve(Handle handle);

private:
    Handle handle_;
};

namespace detail {
struct ObjectSlot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
// One table for the whole process: the game runs on one thread, and handles stay comparable
// across runtimes (a handle kept from an earlier runtime reads as gone, never as a different
// object, because generations only grow).
extern std::vector<ObjectSlot> g_objectSlots;
extern std::vector<std::uint32_t> g_freeObjectSlots;
}  // namespace detail

inline Object* Object::Resolve(Handle handle) {
    if (handle.index >= detail::g_objectSlots.size()) return nullptr;
    const detail::ObjectSlot& slot = detail::g_objectSlots[handle.index];
    return slot.generation == handle.generation ? slot.object : nullptr;
}

}  // namespace engine
