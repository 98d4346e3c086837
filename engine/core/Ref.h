#pragma once

#include <memory>
#include <string>
#include <type_traits>

#include "engine/core/ContentError.h"
#include "engine/core/Object.h"
#include "engine/core/TypeName.h"

namespace engine {

/// Names the editor field at `address` (a Ref or AssetRef inside a component), as
/// "Type.field of \"object path\"", or returns an empty string when it knows none. The content
/// sets one, since it knows which fields its components have; the engine has none of its own.
using FieldNamer = std::string (*)(const void* address);
void SetFieldNamer(FieldNamer namer);

/// Throws the ContentError of an empty reference or asset slot at `address`: "missing `what`",
/// followed by the field's name when the namer knows it.
[[noreturn]] void ThrowMissing(const void* address, const std::string& what);

/// A weak reference to a scene object or component, as editor fields hold them. Reads as
/// absent once its target has been destroyed (at the end of the frame of the destroy call).
/// Using an absent reference throws ContentError.
template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) {
        if (target != nullptr) handle_ = static_cast<const Object*>(target)->GetHandle();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    Ref(const Ref<U>& other) : Ref(other.Get()) {}

    /// The target, or null when absent.
    T* Get() const { return static_cast<T*>(Object::Resolve(handle_)); }
    /// The target; throws ContentError when absent.
    T& Value() const {
        T* p = Get();
        if (p == nullptr) ThrowMissing(this, "reference to " + PlainTypeName<T>());
        return *p;
    }
    T* operator->() const { return &Value(); }
    T& operator*() const { return Value(); }
    explicit operator bool() const { return Get() != nullptr; }

    /// True when both name the same target handle (two absent references are equal).
    bool operator==(const Ref& other) const {
        return (Get() == nullptr && other.Get() == nullptr) || handle_ == other.handle_;
    }
    Handle GetHandle() const { return handle_; }

private:
    Handle handle_{};
};

/// The target of `ref`; throws ContentError saying that `what` is missing when it is absent:
/// for readers that know which reference they read (a scene builder reading another's work).
template <class T>
T& Need(const Ref<T>& ref, const std::string& what) {
    T* p = ref.Get();
    if (p == nullptr) throw ContentError("missing reference " + what);
    return *p;
}

/// A shared asset record (objective texts, clips, materials, car states) filled in by content.
/// Using an empty slot throws ContentError.
template <class T>
class AssetRef {
public:
    AssetRef() = default;
    AssetRef(std::nullptr_t) {}
    AssetRef(std::shared_ptr<T> asset) : asset_(std::move(asset)) {}

    T* Get() const { return asset_.get(); }
    T& Value() const {
        if (!asset_) ThrowMissing(this, "asset " + PlainTypeName<T>());
        return *asset_;
    }
    T* operator->() const { return &Value(); }
    T& operator*() const { return Value(); }
    explicit operator bool() const { return asset_ != nullptr; }
    bool operator==(const AssetRef& other) const { return asset_ == other.asset_; }
    const std::shared_ptr<T>& Shared() const { return asset_; }

private:
    std::shared_ptr<T> asset_;
};

}  // namespace engine
