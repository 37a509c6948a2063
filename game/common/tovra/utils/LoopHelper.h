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
};

}  // namespace Tovra::Utils
