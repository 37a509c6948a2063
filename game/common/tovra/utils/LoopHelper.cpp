/*
 * Alternates condition and action until the condition fails or the clock runs out; time is read
 * only after an action, so a slow one can overrun the limit.
 */
#include "game/common/tovra/utils/LoopHelper.h"

namespace Tovra::Utils {

bool LoopHelper::WhileWithTimeout(std::chrono::steady_clock::duration timeout,
                                  const std::function<bool()>& condition,
                                  const std::function<void()>& loopAction) {
    const auto start = std::chrono::steady_clock::now();
    while (condition()) {
        loopAction();
        if (std::chrono::steady_clock::now() - start > timeout) return true;
    }
    return false;
}

}  // namespace Tovra::Utils
