#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class Component;

/// A callback bound to one member function of one component. Two listeners are equal when they
/// name the same component and the same member function.
template <class... Args>
class Listener {
public:
    using Method = void (Component::*)(Args...);

    Listener() = default;
    template <class T>
    Listener(T* component, void (T::*method)(Args...))
        : target_(static_cast<const Object*>(component)->GetHandle()),
          method_(static_cast<Method>(method)) {}

    /// Calls the bound method; a destroyed target raises ContentError.
    void Invoke(Args... args) const;
    /// The bound component, or null when it is gone.
    Component* Target() const;
    bool operator==(const Listener& other) const {
        return target_ == other.target_ && method_ == other.method_;
    }

private:
    Handle target_{};
    Method method_ = nullptr;
};

/// An ordered list of listeners raised as a whole. Adding appends (duplicates allowed),
/// removing deletes every entry of the listener. Raising walks the entries present when it
/// began; listeners may add or remove entries meanwhile without disturbing the walk. Each
/// listener runs inside the content-error guard. Raising allocates nothing.
template <class... Args>
class ListenerList {
public:
    void Add(const Listener<Args...>& listener) { entries_.push_back(Entry{listener, false}); }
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

private:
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
