#include "engine/core/Scene.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace engine {

namespace {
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
    s->m_destroyQueue.emplace_back(target);
}

void Destroy(Object* target, float delaySeconds) {
    if (delaySeconds <= 0) return Destroy(target);
    if (!target || !target->IsAlive()) return;
    Scene* s = SceneOf(target);
    if (!s) return DestroyImmediate(target);
    s->m_delayedDestroys.push_back({Time::timeAsDouble() + delaySeconds, Ref<Object>(target)});
}

Scene::Scene() = default;

Scene::~Scene() {
    Clear();
}

void Scene::Clear() {
    m_clearing = true;
    while (!m_roots.empty()) {
        SceneObject* last = m_roots.back().get();
        Lifecycle::DestroyObject(*last);
        if (!m_roots.empty() && m_roots.back().get() == last) {  // defensive: never loop forever
            Lifecycle::Bury(std::move(m_roots.back()));
            m_roots.pop_back();
        }
    }
    m_started.clear();
    m_pendingStart.clear();
    m_destroyQueue.clear();
    m_delayedDestroys.clear();
    m_clearing = false;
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
    m_roots.push_back(std::move(tree));
    Lifecycle::Activate({raw}, false);
    return raw;
}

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
    while (!m_pendingStart.empty()) {
        auto batch = std::move(m_pendingStart);
        m_pendingStart.clear();
        for (auto& ref : batch) {
            Behaviour* b = ref.get();
            if (!b) continue;
            b->m_startPending = false;
            if (b->m_started || !b->m_live) continue;  // re-queued by its next OnEnable
            b->m_started = true;
            Entry e{b, b->Life(), b->ExecutionOrder(), ++m_startSeq};
            auto pos =
                std::upper_bound(m_started.begin(), m_started.end(), e, [](const Entry& x, const Entry& y) {
                    return x.order != y.order ? x.order < y.order : x.seq < y.seq;
                });
            m_started.insert(pos, e);
            b->Start();
        }
    }
}

template <class F>
void Scene::Pass(F&& call) {
    RunPendingStarts();
    // Components started during the pass join from the next pass. The life flags stay valid
    // through the pass: m_started keeps them and is only compacted after destructions.
    m_passBuffer.clear();
    for (const Entry& e : m_started) m_passBuffer.push_back({e.behaviour, e.life.get()});
    for (size_t i = 0; i < m_passBuffer.size(); ++i) {
        const PassItem item = m_passBuffer[i];
        if (!*item.alive) continue;
        if (!item.behaviour->m_live || item.behaviour->m_destroying) continue;
        call(*item.behaviour);
    }
}

void Scene::FixedUpdatePass() {
    Pass([](Behaviour& b) { b.FixedUpdate(); });
}
void Scene::UpdatePass() {
    Pass([](Behaviour& b) { b.Update(); });
}
void Scene::LateUpdatePass() {
    Pass([](Behaviour& b) { b.LateUpdate(); });
}

void Scene::ProcessDestroys() {
    const double now = Time::timeAsDouble();
    for (auto it = m_delayedDestroys.begin(); it != m_delayedDestroys.end();) {
        if (!it->target) {
            it = m_delayedDestroys.erase(it);
        } else if (it->time <= now) {
            m_destroyQueue.push_back(it->target);
            it = m_delayedDestroys.erase(it);
        } else {
            ++it;
        }
    }
    while (!m_destroyQueue.empty()) {
        auto batch = std::move(m_destroyQueue);
        m_destroyQueue.clear();
        for (auto& r : batch)
            if (r) DestroyImmediate(r.get());
    }
    std::erase_if(m_started, [](const Entry& e) { return !*e.life; });
    Lifecycle::FlushGraveyard();
}

size_t Scene::StartedCount() const {
    size_t n = 0;
    for (auto& e : m_started)
        if (*e.life) ++n;
    return n;
}

}  // namespace engine
