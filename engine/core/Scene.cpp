/*
 * Takes a scene through its frame: queued behaviours are started and filed in sorted message
 * lists, each update pass walks a snapshot of one list, and ProcessDestroys carries out the
 * deferred destructions. List entries pair a raw pointer with a shared life flag, so a dead
 * behaviour is recognised without touching it. Dead entries stay in the lists until
 * ProcessDestroys or Clear drops them, and both end by flushing the graveyard. An update pass runs
 * the pending starts first, so Start comes before a behaviour's first update.
 */
#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
// Null for a template, a tree still under construction or an Object of another kind; both Destroy
// overloads then destroy at once.
Scene* SceneOf(Object* target) {
    if (auto* o = dynamic_cast<SceneObject*>(target)) return o->scene();
    if (auto* c = dynamic_cast<Component*>(target)) return c->sceneObject().scene();
    return nullptr;
}
}  // namespace

void DestroyImmediate(Object* target) {
    if (!target || !target->IsAlive()) return;
    if (auto* o = dynamic_cast<SceneObject*>(target))
        Lifecycle::DestroyObject(*o);
    else if (auto* c = dynamic_cast<Component*>(target))
        Lifecycle::DestroyComponent(*c);
}

void Destroy(Object* target) {
    if (!target || !target->IsAlive()) return;
    Scene* s = SceneOf(target);
    if (!s) {
        DestroyImmediate(target);  // outside any frame loop there is nothing to defer to
        return;
    }
    // Held as a Ref, so ProcessDestroys can skip a target that died in the meantime.
    s->m_destroyQueue.emplace_back(target);
}

void Destroy(Object* target, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(target);
    if (!target || !target->IsAlive()) return;
    Scene* s = SceneOf(target);
    if (!s) return DestroyImmediate(target);
    // Due on the game clock: at time 10 a delay of 2.5 gives 12.5. Inside a fixed step
    // timeAsDouble() is the fixed time, so the delay counts from there.
    s->m_delayedDestroys.push_back({Time::timeAsDouble() + delaySeconds, Ref<Object>(target)});
}

Scene::Scene() {
    // Room for what a busy frame queues, taken with the scene rather than at the first pickup.
    constexpr size_t FRAME_QUEUE = 64;
    m_pendingStart.reserve(FRAME_QUEUE);
    m_startBatch.reserve(FRAME_QUEUE);
    m_destroyQueue.reserve(FRAME_QUEUE);
    m_destroyBatch.reserve(FRAME_QUEUE);
    m_delayedDestroys.reserve(FRAME_QUEUE);
    Lifecycle::Prepare();
}

Scene::~Scene() {
    Clear();
}

void Scene::Clear() {
    m_clearing = true;
    while (!m_roots.empty()) {
        // Read again each round, because destroying a root runs callbacks that may change m_roots.
        // The address then tells whether the root is still in place.
        SceneObject* last = m_roots.back().get();
        Lifecycle::DestroyObject(*last);
        if (!m_roots.empty() && m_roots.back().get() == last) {  // defensive: never loop forever
            Lifecycle::Bury(std::move(m_roots.back()));
            m_roots.pop_back();
        }
    }
    m_started.clear();
    m_fixedUpdates.clear();
    m_updates.clear();
    m_lateUpdates.clear();
    m_pendingStart.clear();
    m_destroyQueue.clear();
    m_delayedDestroys.clear();
    m_clearing = false;
    // Memory goes last, once the lists and queues that refer to it are empty.
    Lifecycle::FlushGraveyard();
}

SceneObject* Scene::CreateObject(std::string name) {
    return Adopt(std::make_unique<SceneObject>(std::move(name)));
}

SceneObject* Scene::Adopt(std::unique_ptr<SceneObject> tree, Transform* parent) {
    if (!tree) return nullptr;
    SceneObject* raw = tree.get();
    if (parent) {
        Lifecycle::SetScene(*raw, nullptr);  // AddChild assigns the parent's scene
        parent->sceneObject().AddChild(std::move(tree));
        return raw;
    }
    Lifecycle::SetScene(*raw, this);
    // Rooted before activation, so an Awake that calls Find can already reach the new tree.
    m_roots.push_back(std::move(tree));
    Lifecycle::Activate(*raw);
    return raw;
}

// Works in two steps: every root joins the scene before the first Awake runs, so a callback can
// find objects of roots later in the file. Null roots are skipped.
void Scene::Load(std::vector<std::unique_ptr<SceneObject>> roots) {
    std::vector<SceneObject*> added;
    for (auto& r : roots) {
        if (!r) continue;
        Lifecycle::SetScene(*r, this);
        added.push_back(r.get());
        m_roots.push_back(std::move(r));
    }
    Lifecycle::Activate(added, true);  // execution order spans the whole scene
}

namespace {
// First active object below `o` (itself included, depth-first) that satisfies `match`.
template <class Match>
SceneObject* FindActive(SceneObject& o, const Match& match) {
    // An inactive or dying object hides its whole subtree, even children that are themselves set
    // active.
    if (!o.activeInHierarchy() || o.IsDestroying()) return nullptr;
    if (match(o)) return &o;
    for (auto& ch : o.children())
        if (auto* f = FindActive(*ch, match)) return f;
    return nullptr;
}
}  // namespace

SceneObject* Scene::Find(std::string_view name) const {
    for (auto& r : m_roots)
        if (auto* f = FindActive(*r, [&](const SceneObject& o) { return o.name == name; })) return f;
    return nullptr;
}

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (auto& r : m_roots)
        if (auto* f = FindActive(*r, [&](const SceneObject& o) { return o.tag == tag; })) return f;
    return nullptr;
}

void Scene::RunPendingStarts() {
    // The queue and the batch being started trade places, so both keep their capacity. A start
    // that runs the starts again (nested) takes a batch of its own.
    std::vector<Ref<Behaviour>> nestedBatch;
    std::vector<Ref<Behaviour>>& batch = m_startingBatch ? nestedBatch : m_startBatch;
    const bool outermost = !m_startingBatch;
    m_startingBatch = true;
    // Clears the flag on every way out, also when a Start() throws. A nested run leaves it set,
    // since the outer loop is still walking m_startBatch.
    struct Done {
        bool& flag;
        bool outermost;
        ~Done() {
            if (outermost) flag = false;
        }
    } done{m_startingBatch, outermost};
    // Repeats because a Start() may queue further behaviours; they start within this same call.
    while (!m_pendingStart.empty()) {
        batch.clear();
        batch.swap(m_pendingStart);
        for (auto& ref : batch) {
            Behaviour* b = ref.get();
            if (!b) continue;
            // Cleared before the checks, so a behaviour skipped here can be queued again later.
            b->m_startPending = false;
            if (b->m_started || !b->m_live) continue;  // re-queued by its next OnEnable
            b->m_started = true;
            // The sequence number keeps equal orders in starting order: with entries (0, 5) and
            // (10, 2), a new (0, 6) lands between them.
            Entry e{b, b->Life(), b->ExecutionOrder(), ++m_startSeq};
            auto insert = [&e](std::vector<Entry>& list) {
                auto pos = std::upper_bound(list.begin(), list.end(), e, [](const Entry& x, const Entry& y) {
                    return x.order != y.order ? x.order < y.order : x.seq < y.seq;
                });
                list.insert(pos, e);
            };
            insert(m_started);
            // Filed only for messages named by both masks. A behaviour with none is still in
            // m_started but costs the passes nothing.
            const unsigned messages = b->FrameMessages() & b->definedFrameMessages();
            if (messages & Behaviour::FixedUpdateMessage) insert(m_fixedUpdates);
            if (messages & Behaviour::UpdateMessage) insert(m_updates);
            if (messages & Behaviour::LateUpdateMessage) insert(m_lateUpdates);
            b->Start();
        }
    }
    batch.clear();
}

namespace {
// A function-local static is built on first use, so a class may register its batch from a static
// initialiser in any file.
std::vector<Scene::UpdateBatch>& UpdateBatches() {
    static std::vector<Scene::UpdateBatch> batches;
    return batches;
}
}  // namespace

void Scene::AddUpdateBatch(UpdateBatch batch) {
    std::vector<UpdateBatch>& batches = UpdateBatches();
    if (batch && std::find(batches.begin(), batches.end(), batch) == batches.end()) batches.push_back(batch);
}

template <class F>
void Scene::Pass(const std::vector<Entry>& list, F&& call, bool batches) {
    RunPendingStarts();
    // Raised after the starts, so the batches and the calls below share one new number.
    ++s_passSerial;
    if (batches)
        for (UpdateBatch batch : UpdateBatches()) batch(*this);
    // Components started during the pass join from the next pass. The life flags stay valid
    // through the pass: the lists keep them and are only compacted after destructions.
    m_passBuffer.clear();
    for (const Entry& e : list) m_passBuffer.push_back({e.behaviour, e.life.get()});
    for (size_t i = 0; i < m_passBuffer.size(); ++i) {
        const PassItem item = m_passBuffer[i];
        // The flag comes first: the behaviour may be read only while it is alive.
        if (!*item.alive) continue;
        // Catches a behaviour disabled or marked for destruction by an earlier call of this same
        // pass.
        if (!item.behaviour->m_live || item.behaviour->m_destroying) continue;
        call(*item.behaviour);
    }
}

void Scene::FixedUpdatePass() {
    Pass(m_fixedUpdates, [](Behaviour& b) { b.FixedUpdate(); });
}
void Scene::UpdatePass() {
    Pass(m_updates, [](Behaviour& b) { b.Update(); }, true);
}
void Scene::LateUpdatePass() {
    Pass(m_lateUpdates, [](Behaviour& b) { b.LateUpdate(); });
}

void Scene::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    for (auto it = m_delayedDestroys.begin(); it != m_delayedDestroys.end();) {
        if (!it->target) {
            it = m_delayedDestroys.erase(it);
        } else if (it->time <= now) {
            // Due entries join the back of the ordinary queue: at now = 12.5 an entry for 12.5
            // moves over and one for 12.6 waits. They are destroyed below in this same call.
            m_destroyQueue.push_back(it->target);
            it = m_delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    // Destructions may queue more; the two buffers trade places so both keep their capacity.
    while (!m_destroyQueue.empty()) {
        m_destroyBatch.clear();
        m_destroyBatch.swap(m_destroyQueue);
        for (size_t i = 0; i < m_destroyBatch.size(); ++i)
            if (Object* o = m_destroyBatch[i].get()) DestroyImmediate(o);
    }
    m_destroyBatch.clear();
    if (Object::DeathCount() != m_sweptDeaths) {  // nothing died since the last sweep: nothing to drop
        m_sweptDeaths = Object::DeathCount();
        for (std::vector<Entry>* list : {&m_started, &m_fixedUpdates, &m_updates, &m_lateUpdates})
            std::erase_if(*list, [](const Entry& e) { return !*e.life; });
    }
    // Also releases what DestroyImmediate buried earlier in the frame, hence outside the death
    // count check.
    Lifecycle::FlushGraveyard();
}

// Checks the flags instead of taking the list's size, as the dead stay listed until the next
// sweep.
size_t Scene::StartedCount() const {
    size_t n = 0;
    for (auto& e : m_started)
        if (*e.life) ++n;
    return n;
}

}  // namespace engine
