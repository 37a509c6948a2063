// Timed routines: C++20 coroutines owned by a behaviour and resumed by the frame loop.
//
//   engine::Routine Blink() {
//       while (true) { Toggle(); co_await engine::WaitSeconds{0.5f}; }
//   }
//   m_blink = StartRoutine(Blink());
//
// A routine runs its first step inside StartRoutine, then resumes at most once per frame (after
// Update), in the order routines started waiting. It ends when it returns, when stopped, when its
// behaviour's object leaves the active hierarchy, or when the behaviour is destroyed.
//
// Compiler caution (GCC 12): temporaries inside a co_await expression are destroyed twice.
// Keep every temporary there trivially destructible: `co_await Fade(0.5f)` is fine,
// `co_await Fade(std::string("x"))` is not (use a named local). The awaitables below are safe.
#pragma once

#include <exception>
#include <functional>
#include <memory>
#include <type_traits>

#include "engine/core/BlockPool.h"
#include "engine/core/Coroutine.h"

namespace engine {

class Behaviour;
struct RoutineTask;

// Handing control straight to the next routine (symmetric transfer) compiles to a tail call,
// which WebAssembly in browsers may lack: there the awaiters only name the routine to run next
// and the scheduler resumes it (GR_ROUTINE_NO_TAIL_CALLS selects the same on desktop).
#if defined(__EMSCRIPTEN__) || defined(GR_ROUTINE_NO_TAIL_CALLS)
#define GR_ROUTINE_HANDOFF 1
using RoutineTransfer = void;
#else
using RoutineTransfer = coro::coroutine_handle<>;
#endif

/// Resume on the next frame.
struct NextFrame {};
/// Resume on the first frame whose game time has reached now + seconds (<= 0: next frame).
struct WaitSeconds {
    float seconds;
};
/// As WaitSeconds, on unscaled (real) time.
struct WaitSecondsRealtime {
    float seconds;
};
/// Resume on the first later frame on which the predicate holds.
///
/// Use it only directly in `co_await WaitUntil{[this] { return ...; }}`. GCC 12 destroys the
/// temporaries of a co_await expression twice, so WaitUntil is trivially destructible: it hands
/// the predicate over on the heap and the routine takes ownership when it waits. A lambda that
/// captures something with a destructor (a shared_ptr, a string, a Ref) is itself such a
/// temporary: capture `this` or plain values, or build the wait as a named local first
/// (`WaitUntil until{...}; co_await until;`).
struct WaitUntil {
    template <class F, class = std::enable_if_t<!std::is_same_v<std::decay_t<F>, WaitUntil>>>
    WaitUntil(F&& predicate) : pending(new std::function<bool()>(std::forward<F>(predicate))) {}
    std::function<bool()>* pending;
};
static_assert(std::is_trivially_destructible_v<WaitUntil>);

enum class WaitKind { None, NextFrame, Seconds, SecondsRealtime, Until };

struct WaitState {
    WaitKind kind = WaitKind::None;
    double until = 0;
    int frame = 0;  // frame the wait began; never resumes in that frame
    std::function<bool()> predicate;
};

class Routine {
public:
    struct promise_type;
    using Handle = coro::coroutine_handle<promise_type>;

    struct promise_type {
        RoutineTask* task = nullptr;
        coro::coroutine_handle<> continuation;  // the routine awaiting this one
        std::exception_ptr error;
        bool done = false;

        // Routine frames come from the block pool: starting a routine every few frames (an
        // effect, a fade) allocates nothing once the pool has blocks of that size.
        static void* operator new(std::size_t size) { return BlockPool::Allocate(size); }
        static void operator delete(void* frame, std::size_t size) noexcept { BlockPool::Free(frame, size); }

        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            RoutineTransfer await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }

        struct WaitAwaiter {
            WaitState wait;
            bool await_ready() noexcept { return false; }
            void await_suspend(Handle h) noexcept;
            void await_resume() noexcept {}
        };
        WaitAwaiter await_transform(NextFrame);
        WaitAwaiter await_transform(WaitSeconds w);
        WaitAwaiter await_transform(WaitSecondsRealtime w);
        WaitAwaiter await_transform(WaitUntil w);

        struct NestedAwaiter;
        /// `co_await Other()` starts the nested routine now; this one resumes when it ends.
        NestedAwaiter await_transform(Routine&& inner);
    };

    Routine() = default;
    Routine(Routine&& o) noexcept : m_handle(o.m_handle) { o.m_handle = nullptr; }
    Routine& operator=(Routine&& o) noexcept;
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine();

    bool valid() const { return static_cast<bool>(m_handle); }

private:
    friend class RoutineScheduler;
    friend struct promise_type::NestedAwaiter;
    explicit Routine(Handle h) : m_handle(h) {}
    Handle m_handle;
};

/// Tells whether a started routine is still running; stopping a finished one does nothing.
class RoutineHandle {
public:
    RoutineHandle() = default;
    bool IsRunning() const;
    explicit operator bool() const { return IsRunning(); }

private:
    friend class RoutineScheduler;
    explicit RoutineHandle(std::weak_ptr<RoutineTask> t) : m_task(std::move(t)) {}
    std::weak_ptr<RoutineTask> m_task;
};

struct Routine::promise_type::NestedAwaiter {
    Routine inner;
    bool await_ready() noexcept { return !inner.m_handle || inner.m_handle.done(); }
    RoutineTransfer await_suspend(Handle outer) noexcept;
    void await_resume();
};

inline Routine::promise_type::NestedAwaiter Routine::promise_type::await_transform(Routine&& inner) {
    return NestedAwaiter{std::move(inner)};
}

}  // namespace engine
