#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <utility>

#include "engine/core/BlockPool.h"

namespace engine {

/// What a suspended routine waits for. Every wait lasts at least until the next frame.
struct WaitState {
    enum class Kind { NextFrame, Scaled, Real };
    Kind kind = Kind::NextFrame;
    double until = 0.0;            // scaled or real time to reach
    std::uint64_t afterFrame = 0;  // frame in which the wait began
};

/// A timed routine: a coroutine method of a component, written with `co_await Wait(s)`,
/// `co_await WaitReal(s)` and `co_await NextFrame()`. It does not run until a component
/// starts it with StartRoutine; from then on the component owns it, and it stops when the
/// component is disabled or its object goes inactive.
class Routine {
public:
    struct promise_type {
        WaitState wait;
        std::exception_ptr error;
        // Routines start on frames of play (a dialog shown, the next part revealed): their
        // frames come from the block pool, so starting one reuses memory.
        static void* operator new(std::size_t size) { return BlockAllocate(size); }
        static void operator delete(void* p) noexcept { BlockFree(p); }
        Routine get_return_object() {
            return Routine(std::coroutine_handle<promise_type>::from_promise(*this));
        }
        std::suspend_always initial_suspend() noexcept { return {}; }
        std::suspend_always final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };
    using Handle = std::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : handle_(h) {}
    Routine(Routine&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Routine& operator=(Routine&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~Routine() {
        if (handle_) handle_.destroy();
    }
    /// Hands the coroutine over to the scheduler.
    Handle Release() { return std::exchange(handle_, {}); }

private:
    Handle handle_{};
};

/// Identifies a started routine for StopRoutine; zero names none.
struct RoutineHandle {
    std::uint64_t id = 0;
    explicit operator bool() const { return id != 0; }
};

struct WaitAwaiter {
    WaitState::Kind kind;
    float seconds;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept;
    void await_resume() const noexcept {}
};

/// Waits `seconds` of scaled time (halts while the time scale is 0).
inline WaitAwaiter Wait(float seconds) {
    return {WaitState::Kind::Scaled, seconds};
}
/// Waits `seconds` on the real clock.
inline WaitAwaiter WaitReal(float seconds) {
    return {WaitState::Kind::Real, seconds};
}
/// Waits until the next frame.
inline WaitAwaiter NextFrame() {
    return {WaitState::Kind::NextFrame, 0.0f};
}

}  // namespace engine
