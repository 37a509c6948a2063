/*
 * Runs coroutines one step at a time, a step lasting until some routine waits or the outermost one
 * ends. The awaiters write the wait and the innermost coroutine (the leaf) into the RoutineTask,
 * and ResumeReady later tests that wait against the frame number, a clock or a predicate and
 * resumes the leaf. Nested routines share one task: control goes down when one is awaited and back
 * up when it ends. m_depth counts the steps and walks in progress, and Compact drops finished
 * tasks only at 0, so references held further up the stack stay valid.
 */
#include "engine/core/Routine.h"

#include <algorithm>
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Log.h"
#include "engine/core/RoutineScheduler.h"
#include "engine/core/Time.h"

namespace engine {

// The old frame is destroyed before the new one is taken over. Nested routines live in awaiters
// inside that frame, so they go with it.
Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (m_handle) m_handle.destroy();
        m_handle = o.m_handle;
        o.m_handle = nullptr;
    }
    return *this;
}

Routine::~Routine() {
    if (m_handle) m_handle.destroy();
}

// The coroutine stays suspended at its end instead of freeing itself, so done and error can still
// be read from the promise until the owning Routine destroys the frame.
RoutineTransfer Routine::promise_type::FinalAwaiter::await_suspend(Handle h) noexcept {
    auto& p = h.promise();
    p.done = true;
#ifdef GR_ROUTINE_HANDOFF
    if (!p.continuation) return;
    if (!p.task) return p.continuation.resume();
    // Resume runs this leaf in its loop once the current resume() has returned, so the outer
    // routine goes on in the same step without deepening the stack.
    p.task->leaf = p.continuation;
    p.task->handoff = true;
#else
    if (p.continuation) {
        if (p.task) p.task->leaf = p.continuation;
        return p.continuation;
    }
    // With nobody awaiting, control falls back to the resume() call in the scheduler, which then
    // sees done and finishes the task.
    return coro::noop_coroutine();
#endif
}

void Routine::promise_type::WaitAwaiter::await_suspend(Handle h) noexcept {
    RoutineTask* t = h.promise().task;
    // A routine that was not started through the scheduler has no task to hold the wait, so it
    // simply stays suspended.
    if (!t) return;
    t->leaf = h;
    t->wait = std::move(wait);
    // ResumeReady asks for an earlier frame than its own: a wait begun in frame 12 is first tested
    // in frame 13, even if its time is already up.
    t->wait.frame = Time::frameCount();
    t->waitSeq = RoutineScheduler::NextWaitSeq();
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(NextFrame) {
    WaitState w;
    w.kind = WaitKind::NextFrame;
    return WaitAwaiter{std::move(w)};
}

namespace {
// The clocks add up float frame times and the wait is a float too, so a wait that ends exactly on
// a frame can miss it by a few rounding steps and resume a frame late. The end is moved earlier by
// more than those can add up to (a few float steps of the wait's length) and far less than a frame.
double WaitEnd(double now, float seconds) {
    // For a wait of 0.5 s the tolerance is 1e-6 + 1.25e-7 = 1.125e-6 s, so from time 10 the wait
    // ends at 10.499998875.
    const double tolerance = 1e-6 + 2.5e-7 * static_cast<double>(seconds);
    return now + static_cast<double>(seconds) - tolerance;
}
}  // namespace

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSeconds s) {
    WaitState w;
    w.kind = s.seconds <= 0 ? WaitKind::NextFrame : WaitKind::Seconds;
    w.until = WaitEnd(Time::timeAsDouble(), s.seconds);
    return WaitAwaiter{std::move(w)};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitSecondsRealtime s) {
    WaitState w;
    w.kind = s.seconds <= 0 ? WaitKind::NextFrame : WaitKind::SecondsRealtime;
    w.until = WaitEnd(Time::unscaledTimeAsDouble(), s.seconds);
    return WaitAwaiter{std::move(w)};
}

Routine::promise_type::WaitAwaiter Routine::promise_type::await_transform(WaitUntil u) {
    WaitState w;
    w.kind = WaitKind::Until;
    // Takes over the heap predicate from the trivially destructible WaitUntil, and frees the
    // emptied function object on return.
    std::unique_ptr<std::function<bool()>> owned(u.pending);
    if (owned) w.predicate = std::move(*owned);
    return WaitAwaiter{std::move(w)};
}

RoutineTransfer Routine::promise_type::NestedAwaiter::await_suspend(Handle outer) noexcept {
    auto& ip = inner.m_handle.promise();
    // Sharing the task lets a wait at any nesting depth land where the scheduler looks for it.
    ip.task = outer.promise().task;
    ip.continuation = outer;
    if (ip.task) ip.task->leaf = inner.m_handle;
#ifdef GR_ROUTINE_HANDOFF
    if (!ip.task) return inner.m_handle.resume();
    ip.task->handoff = true;  // the nested routine's first step runs now, from the scheduler
#else
    return inner.m_handle;  // the nested routine's first step runs now
#endif
}

void Routine::promise_type::NestedAwaiter::await_resume() {
    // An exception climbs one routine at a time: it is thrown again at the co_await of the outer
    // routine, which may catch it. One that leaves the outermost routine is logged by Finish.
    if (inner.m_handle && inner.m_handle.promise().error) std::rethrow_exception(inner.m_handle.promise().error);
}

bool RoutineHandle::IsRunning() const {
    auto t = m_task.lock();
    return t && !t->finished && !t->stopped;
}

// ---- scheduler ----

uint64_t RoutineScheduler::NextWaitSeq() {
    // The first number given out is 1, so a waitSeq of 0 means the task has not waited yet.
    static uint64_t seq = 0;
    return ++seq;
}

RoutineHandle RoutineScheduler::Start(Behaviour& owner, Routine routine) {
    if (!routine.valid()) return {};
    auto task = std::allocate_shared<RoutineTask>(PoolAllocator<RoutineTask>());
    task->top = std::move(routine);
    task->owner = &owner;
    task->ownerLife = owner.Life();
    task->top.m_handle.promise().task = task.get();
    task->leaf = task->top.m_handle;
    // The task is listed before its first step, so a StopAll made inside that step finds it. The
    // local shared_ptr keeps it alive if the step ends the routine and Compact removes it.
    m_tasks.push_back(task);
    Run(task);
    return RoutineHandle(task);
}

void RoutineScheduler::Run(const std::shared_ptr<RoutineTask>& task) { Resume(*task); }

void RoutineScheduler::Resume(RoutineTask& task) {
    // Clearing the wait first means that a kind other than None after the step was set by the step
    // itself.
    task.wait.kind = WaitKind::None;
    task.wait.predicate = nullptr;
    // While this is set, Stop and StopAll only mark the task, because destroying a frame whose
    // code is executing would be undefined behaviour.
    task.running = true;
    ++m_depth;
    task.handoff = false;
    task.leaf.resume();
#ifdef GR_ROUTINE_HANDOFF
    // Each turn runs the leaf named by the last handoff: first the nested routine, then the outer
    // one when the nested one ends. A timed wait leaves handoff false and ends the loop.
    while (task.handoff && !task.finished) {
        task.handoff = false;
        task.leaf.resume();
    }
#endif
    --m_depth;
    task.running = false;
    auto& p = task.top.m_handle.promise();
    // The coroutine is suspended by now, so a routine that stopped itself can be torn down here.
    if (p.done || task.stopped) Finish(task);
}

void RoutineScheduler::Finish(RoutineTask& task) {
    if (task.finished) return;
    auto& p = task.top.m_handle.promise();
    if (p.error) {
        std::string what = "unknown exception";
        try {
            std::rethrow_exception(p.error);
        } catch (const std::exception& e) {
            what = e.what();
        } catch (...) {
        }
        // The life flag is tested before the owner pointer is followed, since the behaviour may
        // already be gone.
        std::string name = (task.ownerLife && *task.ownerLife) ? task.owner->GetName() : std::string("<destroyed>");
        Log::Error("Routine on '" + name + "' ended by an exception: " + what);
    }
    // Set before the frame is destroyed: destructors in it may call Stop or StopAll, which skip
    // finished tasks.
    task.finished = true;
    task.top = Routine();  // destroys the frame and every nested routine it awaits
    if (m_depth == 0) Compact();
}

void RoutineScheduler::Stop(const RoutineHandle& handle) {
    auto t = handle.m_task.lock();
    if (!t || t->finished) return;
    t->stopped = true;
    if (!t->running) Finish(*t);  // a running routine is torn down when it next suspends
}

void RoutineScheduler::StopAll(const Behaviour& owner) {
    // No compaction while walking (Finish compacts at depth 0); routines started by a frame's
    // teardown are appended and seen too.
    ++m_depth;
    for (size_t i = 0; i < m_tasks.size(); ++i) {
        // The reference is to the task on the heap, so it survives m_tasks growing during Finish.
        RoutineTask& t = *m_tasks[i];
        if (t.owner != &owner || t.finished) continue;
        t.stopped = true;
        if (!t.running) Finish(t);
    }
    --m_depth;
    Compact();
}

void RoutineScheduler::ResumeReady() {
    const int frame = Time::frameCount();
    m_ready.clear();
    for (auto& t : m_tasks)
        if (!t->finished && !t->stopped && !t->running && t->wait.kind != WaitKind::None && t->wait.frame < frame)
            m_ready.emplace_back(t->waitSeq, t.get());
    // Of two tasks with wait numbers 7 and 5, the one with 5 runs first, wherever they stand in
    // m_tasks.
    std::sort(m_ready.begin(), m_ready.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    // Tasks stay in m_tasks (no compaction) until the loop is over, so the raw pointers hold.
    ++m_depth;
    for (size_t i = 0; i < m_ready.size(); ++i) {
        auto [seq, t] = m_ready[i];
        // A routine resumed earlier in this loop may have stopped this one, and a changed number
        // means the collected wait is no longer the current one.
        if (t->finished || t->stopped || t->waitSeq != seq) continue;
        if (!t->ownerLife || !*t->ownerLife) {
            Finish(*t);
            continue;
        }
        bool ready = false;
        switch (t->wait.kind) {
            case WaitKind::NextFrame: ready = true; break;
            case WaitKind::Seconds: ready = Time::timeAsDouble() >= t->wait.until; break;
            case WaitKind::SecondsRealtime: ready = Time::unscaledTimeAsDouble() >= t->wait.until; break;
            case WaitKind::Until: ready = !t->wait.predicate || t->wait.predicate(); break;
            case WaitKind::None: break;
        }
        if (ready) Resume(*t);
    }
    --m_depth;
    Compact();
}

void RoutineScheduler::Compact() {
    if (m_depth > 0) return;
    std::erase_if(m_tasks, [](const auto& t) { return t->finished; });
}

void RoutineScheduler::Clear() {
    // The list is moved out first, so a routine started by a destructor in one of the frames is
    // appended to m_tasks and not to the vector being walked.
    auto tasks = std::move(m_tasks);
    m_tasks.clear();
    for (auto& t : tasks) {
        t->stopped = true;
        t->finished = true;
        t->top = Routine();
    }
}

size_t RoutineScheduler::RunningCount() const {
    size_t n = 0;
    // Ended tasks can linger until the next Compact, so the size of the list would count too many.
    for (auto& t : m_tasks)
        if (!t->finished && !t->stopped) ++n;
    return n;
}

}  // namespace engine
