// The listener passes of the explosions that are running. A blast that reaches a bomb sets the
// bomb off inside the blast's own pass, so a row of bombs nests one pass in the next. The first
// MAX_NESTED passes of a chain do nest, exactly so; a blast set off deeper than that is queued
// and run by the innermost nested pass right after the listener whose reaction set it off, before
// that pass visits its next listener. Blasts therefore still go off depth-first, each one's
// listeners visited in the registry's order as it stood when the blast went off; only the rest of
// that one listener's reactions (whatever its events do after setting the bomb off) runs before
// the queued blast's visits instead of after them. The stack no longer grows with the chain.
//
// No pass copies the registry. While a chain runs, the registry's changes are logged instead (a
// listener that joins is appended, one that leaves is stamped), and a pass remembers when it
// started: it visits the logged listeners that were members at that moment. Memory grows with the
// listeners and the changes the chain makes, not with its length, and is given back once the
// chain has ended.
#pragma once

#include <cstddef>

#include "engine/math/Math.h"

class HitListener;

class ExplosionChain {
public:
    /// Listener passes run inside one another before the deeper ones queue.
    static constexpr size_t MAX_NESTED = 16;

    /// The listener pass of one explosion (the non-bullet hit rule for every listener in the
    /// registry), raised by `creator` or none. Returns once this pass, and every pass it sets
    /// off, has run; a pass started deeper than MAX_NESTED returns at once and runs as described
    /// above, still within the call of the outermost explosion.
    static void ListenerPass(const engine::Vec3& position, float range, HitListener* creator);

    /// The registry's changes, from HitListener as it is enabled and disabled.
    static void Joined(HitListener* listener);
    static void Left(HitListener* listener);

    /// For tests and benchmarks: how deep passes have nested since the last reset, the most
    /// blasts that stood queued at once, and the room the log holds now (between chains).
    static size_t DeepestNesting();
    static size_t MostQueued();
    static size_t LogCapacity();
    static void ResetCounters();
};
