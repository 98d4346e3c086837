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

}  // namespace engine
