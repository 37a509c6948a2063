#include "game/world/ExplosionChain.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "engine/core/Object.h"
#include "game/world/HitListener.h"
#include "game/world/World.h"

namespace {

constexpr uint64_t NEVER = std::numeric_limits<uint64_t>::max();
// Room kept between chains, so the blasts of an ordinary race allocate nothing once warm.
constexpr size_t KEPT_LOG = 1024;
constexpr size_t KEPT_QUEUE = 64;

// A listener as the registry held it: a member from `joined` until `left` (chain clock ticks).
struct Entry {
    engine::Ref<HitListener> listener;
    uint64_t joined = 0;
    uint64_t left = NEVER;
};

// One explosion's walk over the log: the registry as it stood at `time`, from entry `next` on.
struct Pass {
    engine::Vec3 position;
    float range = 0;
    engine::Ref<HitListener> creator;
    uint64_t time = 0;
    size_t next = 0;
    size_t end = 0;
};

struct State {
    std::vector<Entry> log;
    uint64_t clock = 0;
    size_t nested = 0;          // passes running inside one another now
    std::vector<Pass> fresh;    // queued by the delivery that is running, in the order set off
    std::vector<Pass> pending;  // queued passes being worked through, the next on top
    size_t deepest = 0, mostQueued = 0;
};

State& S() {
    static State state;
    return state;
}

bool Visible(const Entry& e, uint64_t time) { return e.joined <= time && time < e.left; }

Pass Begin(const engine::Vec3& position, float range, HitListener* creator) {
    State& s = S();
    return Pass{position, range, engine::Ref<HitListener>(creator), s.clock, 0, s.log.size()};
}

// Delivers to the next listener `pass` still has to visit; false when it has none left.
bool VisitNext(Pass& pass) {
    State& s = S();
    while (pass.next < pass.end) {
        const Entry& e = s.log[pass.next++];
        if (!Visible(e, pass.time)) continue;
        HitListener* l = e.listener.get();
        if (!l) continue;
        // The log may grow (and move) during the delivery: nothing of it is held across.
        l->ReceiveNonBulletHit(pass.position, pass.range, pass.creator.get());
        return true;
    }
    return false;
}

// Runs the passes the last delivery queued, and all they set off, depth-first.
void RunQueued() {
    State& s = S();
    const size_t base = s.pending.size();
    auto adopt = [&s] {
        s.pending.insert(s.pending.end(), s.fresh.rbegin(), s.fresh.rend());
        s.fresh.clear();
        s.mostQueued = std::max(s.mostQueued, s.pending.size());
    };
    adopt();
    while (s.pending.size() > base) {
        Pass pass = s.pending.back();
        if (!VisitNext(pass)) {
            s.pending.pop_back();
            continue;
        }
        s.pending.back().next = pass.next;
        adopt();
    }
}

void EndChain() {
    State& s = S();
    if (s.log.capacity() > KEPT_LOG) {
        std::vector<Entry>().swap(s.log);
        s.log.reserve(KEPT_LOG);
    }
    s.log.clear();
    if (s.pending.capacity() > KEPT_QUEUE) {
        std::vector<Pass>().swap(s.pending);
        std::vector<Pass>().swap(s.fresh);
        s.pending.reserve(KEPT_QUEUE);
        s.fresh.reserve(KEPT_QUEUE);
    }
    s.clock = 0;
}

}  // namespace

void ExplosionChain::ListenerPass(const engine::Vec3& position, float range, HitListener* creator) {
    State& s = S();
    if (s.nested == 0) {
        // A chain starts: the log opens with the registry as it stands.
        if (s.log.capacity() == 0) s.log.reserve(std::max(KEPT_LOG, 2 * World::hitListeners.size()));
        if (s.fresh.capacity() == 0) {
            s.fresh.reserve(KEPT_QUEUE);
            s.pending.reserve(KEPT_QUEUE);
        }
        for (HitListener* l : World::hitListeners) s.log.push_back(Entry{engine::Ref<HitListener>(l)});
    }
    if (s.nested >= MAX_NESTED) {
        s.fresh.push_back(Begin(position, range, creator));
        return;
    }
    Pass pass = Begin(position, range, creator);
    ++s.nested;
    s.deepest = std::max(s.deepest, s.nested);
    while (VisitNext(pass))
        if (!s.fresh.empty()) RunQueued();
    if (--s.nested == 0) EndChain();
}

void ExplosionChain::Joined(HitListener* listener) {
    State& s = S();
    if (s.nested == 0) return;
    s.log.push_back(Entry{engine::Ref<HitListener>(listener), ++s.clock, NEVER});
}

void ExplosionChain::Left(HitListener* listener) {
    State& s = S();
    if (s.nested == 0) return;
    ++s.clock;
    for (auto it = s.log.rbegin(); it != s.log.rend(); ++it)
        if (it->left == NEVER && it->listener.get() == listener) {
            it->left = s.clock;
            return;
        }
}

size_t ExplosionChain::DeepestNesting() { return S().deepest; }
size_t ExplosionChain::MostQueued() { return S().mostQueued; }
size_t ExplosionChain::LogCapacity() { return S().log.capacity(); }
void ExplosionChain::ResetCounters() {
    S().deepest = 0;
    S().mostQueued = 0;
}
