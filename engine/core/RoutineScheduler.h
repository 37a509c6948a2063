// Runs the routines of every behaviour (internal to the engine; game code uses Behaviour's API).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Routine.h"

namespace engine {

struct RoutineTask {
    Routine top;
    Behaviour* owner = nullptr;
    std::shared_ptr<bool> ownerLife;
    coro::coroutine_handle<> leaf;  // the innermost routine, the one to resume
    bool handoff = false;           // leaf changed inside a step and runs on in the same step
    WaitState wait;
    uint64_t waitSeq = 0;
    bool running = false;
    bool stopped = false;
    bool finished = false;
};

class RoutineScheduler {
public:
    RoutineHandle Start(Behaviour& owner, Routine routine);
    void Stop(const RoutineHandle& handle);
    void StopAll(const Behaviour& owner);
    /// Frame phase 7: resumes every routine whose wait has ended, in the order they began waiting.
    void ResumeReady();
    /// Ends every routine (scene unload).
    void Clear();
    size_t RunningCount() const;

    static uint64_t NextWaitSeq();

private:
    void Run(const std::shared_ptr<RoutineTask>& task);
    void Resume(RoutineTask& task);
    void Finish(RoutineTask& task);
    void Compact();
    std::vector<std::shared_ptr<RoutineTask>> m_tasks;
    std::vector<std::pair<uint64_t, RoutineTask*>> m_ready;  // reused every frame
    int m_depth = 0;
};

}  // namespace engine
