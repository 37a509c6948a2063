// A loop bounded by a wall-clock limit as well as by its condition.
#pragma once

#include <chrono>
#include <functional>

namespace Tovra::Utils {

class LoopHelper {
public:
    /// Runs `loopAction` while `condition` holds, but stops as soon as an action ends with more
    /// than `timeout` elapsed on the monotonic real clock (unaffected by the game's time scale),
    /// without evaluating the condition again. Returns true if the time limit ended the loop.
    /// With the condition true at the start the action runs at least once, however small the
    /// limit.
    static bool WhileWithTimeout(std::chrono::steady_clock::duration timeout,
                                 const std::function<bool()>& condition,
                                 const std::function<void()>& loopAction);
    /// Any other time span (seconds as float, milliseconds ...), converted to the clock's unit.
    template <class Rep, class Period>
    static bool WhileWithTimeout(std::chrono::duration<Rep, Period> timeout,
                                 const std::function<bool()>& condition,
                                 const std::function<void()>& loopAction) {
        return WhileWithTimeout(std::chrono::duration_cast<std::chrono::steady_clock::duration>(timeout),
                                condition, loopAction);
    }
};

}  // namespace Tovra::Utils
