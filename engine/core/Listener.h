#pragma once

#include <memory>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <variant>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

// A listener keeps every bound method as one stored member-pointer type and casts it back to
// its own type before the call; that round trip is what the language guarantees, so the
// warning about casting between member-pointer types is off for this header.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wcast-function-type"

/// A constant argument that an on-screen control passes to the method it is bound to (the
/// editor's "call this method with this value").
using BoundValue =
    std::variant<std::monostate, int, float, bool, std::shared_ptr<const std::string>>;

/// A callback bound to one member function of one component, optionally with a constant
/// argument. Two listeners are equal when they name the same component, the same member
/// function and the same constant.
template <class... Args>
class Listener {
public:
    Listener() = default;
    template <class T>
    Listener(T* component, void (T::*method)(Args...))
        : target_(static_cast<const Object*>(component)->GetHandle()),
          raw_(reinterpret_cast<Raw>(static_cast<void (Component::*)(Args...)>(method))),
          invoke_(&CallPlain),
          type_(&typeid(T)) {}

    /// A listener that calls `method(value)` whatever the raise passes.
    template <class T, class A, class V>
    static Listener WithArgument(T* component, void (T::*method)(A), V value) {
        using Plain = std::remove_cvref_t<A>;
        Listener l;
        l.target_ = static_cast<const Object*>(component)->GetHandle();
        l.raw_ = reinterpret_cast<Raw>(static_cast<void (Component::*)(A)>(method));
        l.invoke_ = &CallBound<A>;
        l.type_ = &typeid(T);
        if constexpr (std::is_same_v<Plain, std::string>) {
            l.bound_ = std::make_shared<const BoundValue>(
                std::make_shared<const std::string>(std::move(value)));
        } else {
            l.bound_ = std::make_shared<const BoundValue>(static_cast<Plain>(value));
        }
        return l;
    }

    /// A listener that calls a method without arguments, whatever the raise passes (a value
    /// changed event bound to a handler that reads the control itself).
    template <class T>
    static Listener WithoutArguments(T* component, void (T::*method)()) {
        Listener l;
        l.target_ = static_cast<const Object*>(component)->GetHandle();
        l.raw_ = static_cast<Raw>(method);
        l.invoke_ = &CallDropping;
        l.type_ = &typeid(T);
        return l;
    }

    /// Calls the bound method; a destroyed target raises ContentError.
    void Invoke(Args... args) const { Prepare()(std::forward<Args>(args)...); }

    class Call;
    /// What a raise needs to make the call, without copying the listener. Stays valid while the
    /// listener's list grows, since the bound value lives on its own.
    Call Prepare() const;
    /// The bound component, or null when it is gone.
    Component* Target() const;
    /// The type of the component it was bound to, gone or not; null for an empty listener.
    const std::type_info* TargetType() const { return type_; }
    bool operator==(const Listener& other) const {
        if (!(target_ == other.target_ && raw_ == other.raw_ && invoke_ == other.invoke_)) {
            return false;
        }
        if (bound_ == nullptr || other.bound_ == nullptr) return bound_ == other.bound_;
        const auto* a = std::get_if<std::shared_ptr<const std::string>>(bound_.get());
        const auto* b = std::get_if<std::shared_ptr<const std::string>>(other.bound_.get());
        if (a != nullptr && b != nullptr) return **a == **b;
        return *bound_ == *other.bound_;
    }

private:
    using Raw = void (Component::*)();
    using Invoker = void (*)(Component*, Raw, const BoundValue*, Args...);

    static void CallPlain(Component* c, Raw raw, const BoundValue*, Args... args) {
        auto method = reinterpret_cast<void (Component::*)(Args...)>(raw);
        (c->*method)(std::forward<Args>(args)...);
    }
    static void CallDropping(Component* c, Raw raw, const BoundValue*, Args...) { (c->*raw)(); }
    template <class A>
    static void CallBound(Component* c, Raw raw, const BoundValue* bound, Args...) {
        using Plain = std::remove_cvref_t<A>;
        auto method = reinterpret_cast<void (Component::*)(A)>(raw);
        if constexpr (std::is_same_v<Plain, std::string>) {
            (c->*method)(*std::get<std::shared_ptr<const std::string>>(*bound));
        } else {
            (c->*method)(std::get<Plain>(*bound));
        }
    }

    Handle target_{};
    Raw raw_ = nullptr;
    Invoker invoke_ = nullptr;
    const std::type_info* type_ = nullptr;

public:
    class Call {
    public:
        void operator()(Args... args) const;
        Component* Target() const;

    private:
        friend class Listener;
        Handle target_;
        Raw raw_;
        Invoker invoke_;
        const BoundValue* bound_;
        const std::type_info* type_;
    };

private:
    // Shared so that copying a listener (every raise does) never allocates; null when plain.
    std::shared_ptr<const BoundValue> bound_;
};

/// An ordered list of listeners raised as a whole. Adding appends (duplicates allowed),
/// removing deletes every entry of the listener. Raising walks the entries present when it
/// began; listeners may add or remove entries meanwhile without disturbing the walk. Each
/// listener runs inside the content-error guard. Raising allocates nothing.
template <class... Args>
class ListenerList {
public:
    void Add(const Listener<Args...>& listener) { entries_.push_back(Entry{listener, false}); }
    /// Makes room for `count` entries, so that adding that many later allocates nothing.
    void Reserve(std::size_t count) { entries_.reserve(count); }
    void Remove(const Listener<Args...>& listener) {
        for (Entry& e : entries_) {
            if (!e.removed && e.listener == listener) {
                e.removed = true;
                pendingCompact_ = true;
            }
        }
        if (raising_ == 0) Compact();
    }
    void Clear() {
        for (Entry& e : entries_) e.removed = true;
        pendingCompact_ = true;
        if (raising_ == 0) Compact();
    }
    /// Entries that are not removed.
    std::size_t Count() const {
        std::size_t n = 0;
        for (const Entry& e : entries_) n += e.removed ? 0 : 1;
        return n;
    }
    void Raise(Args... args);
    /// Raises on behalf of `raiser` (the control that was clicked or moved): a listener whose
    /// component is gone is reported as the raiser's content error, naming the type it lacks.
    void RaiseFrom(const Component& raiser, Args... args);
    /// Calls `f` with each listener present.
    template <class F>
    void ForEach(F&& f) const {
        for (const Entry& e : entries_) {
            if (!e.removed) f(e.listener);
        }
    }

private:
    void RaiseAs(const Component* raiser, Args... args);
    struct Entry {
        Listener<Args...> listener;
        bool removed;
    };
    void Compact() {
        if (!pendingCompact_) return;
        std::erase_if(entries_, [](const Entry& e) { return e.removed; });
        pendingCompact_ = false;
    }
    std::vector<Entry> entries_;
    int raising_ = 0;
    bool pendingCompact_ = false;
};

}  // namespace engine

#pragma GCC diagnostic pop
