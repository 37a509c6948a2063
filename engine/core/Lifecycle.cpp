#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
std::vector<std::unique_ptr<Object>>& Graveyard() {
    static std::vector<std::unique_ptr<Object>> g;
    return g;
}
}  // namespace

void Lifecycle::Bury(std::unique_ptr<Object> o) { Graveyard().push_back(std::move(o)); }

void Lifecycle::FlushGraveyard() {
    // Destructors never call back into game code, but a large tree may bury more: loop.
    while (!Graveyard().empty()) {
        auto dead = std::move(Graveyard());
        Graveyard().clear();
        dead.clear();
    }
}

void Lifecycle::SetScene(SceneObject& root, Scene* scene) {
    root.m_scene = scene;
    for (auto& ch : root.m_children) SetScene(*ch, scene);
}

void Lifecycle::Collect(SceneObject& o, std::vector<Ref<Component>>& out) {
    if (!o.activeInHierarchy() || o.m_destroying) return;
    for (auto& c : o.m_components) out.emplace_back(c.get());
    for (auto& ch : o.m_children) Collect(*ch, out);
}

void Lifecycle::Enable(Component& c) {
    if (c.m_live || c.m_destroying) return;
    c.m_live = true;
    c.OnEnable();
    if (auto* b = dynamic_cast<Behaviour*>(&c); b && !b->m_started && !b->m_startPending && c.m_object->m_scene) {
        b->m_startPending = true;
        c.m_object->m_scene->m_pendingStart.emplace_back(b);
    }
}

void Lifecycle::Disable(Component& c) {
    if (!c.m_live) return;
    c.m_live = false;
    c.OnDisable();
}

void Lifecycle::Activate(const std::vector<SceneObject*>& roots, bool executionOrder) {
    std::vector<Ref<Component>> comps;
    for (auto* root : roots)
        if (root->m_scene) Collect(*root, comps);
    if (executionOrder)
        std::stable_sort(comps.begin(), comps.end(), [](const Ref<Component>& a, const Ref<Component>& b) {
            return a->ExecutionOrder() < b->ExecutionOrder();
        });
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c || c->m_destroying || !c->m_object->activeInHierarchy()) continue;
        if (!c->m_awoken) {
            c->m_awoken = true;
            c->Awake();
            if (!ref || c->m_destroying || !c->m_object->activeInHierarchy()) continue;
        }
        if (c->IsEnabled()) Enable(*c);
    }
}

void Lifecycle::Deactivate(SceneObject& root) {
    if (!root.m_scene) return;
    std::vector<Ref<Component>> comps;
    // The subtree is already flagged inactive; walk what was active below the root.
    struct Walk {
        static void Run(SceneObject& o, std::vector<Ref<Component>>& out) {
            for (auto& c : o.m_components) out.emplace_back(c.get());
            for (auto& ch : o.m_children)
                if (ch->m_activeSelf) Run(*ch, out);
        }
    };
    Walk::Run(root, comps);
    for (auto& ref : comps) {
        Component* c = ref.get();
        if (!c) continue;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
        }
        Disable(*c);
    }
}

void Lifecycle::ComponentAdded(Component& c) {
    SceneObject& o = *c.m_object;
    if (!o.m_scene || !o.activeInHierarchy()) return;
    c.m_awoken = true;
    c.Awake();
    if (c.IsAlive() && !c.m_destroying && o.activeInHierarchy() && c.IsEnabled()) Enable(c);
}

void Lifecycle::SetEnabled(Behaviour& b, bool enabled) {
    if (b.m_enabled == enabled) return;
    b.m_enabled = enabled;
    if (!b.m_object || !b.m_object->m_scene || !b.m_awoken || !b.m_object->activeInHierarchy()) return;
    if (enabled)
        Enable(b);
    else
        Disable(b);
}

void Lifecycle::DestroyComponent(Component& c) {
    if (c.m_destroying) return;
    SceneObject& o = *c.m_object;
    if (&c == o.m_transform) {
        Log::Error("Destroying the transform of '" + o.name + "' is not allowed; destroy the object");
        return;
    }
    c.m_destroying = true;
    if (auto* b = dynamic_cast<Behaviour*>(&c)) {
        if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
    }
    Disable(c);
    if (c.m_awoken) c.OnDestroy();
    c.MarkDead();
    auto it = std::find_if(o.m_components.begin(), o.m_components.end(),
                           [&](const std::unique_ptr<Component>& p) { return p.get() == &c; });
    if (it != o.m_components.end()) {
        Bury(std::move(*it));
        o.m_components.erase(it);
    }
}

void Lifecycle::DestroyObject(SceneObject& o) {
    if (o.m_destroying) return;
    o.m_destroying = true;
    std::vector<SceneObject*> kids;
    for (auto& ch : o.m_children) kids.push_back(ch.get());
    for (auto* k : kids) DestroyObject(*k);

    std::vector<Component*> comps;
    for (auto& c : o.m_components) comps.push_back(c.get());
    for (auto* c : comps) {
        c->m_destroying = true;
        if (auto* b = dynamic_cast<Behaviour*>(c)) {
            if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
        }
        Disable(*c);
    }
    for (auto* c : comps)
        if (c->m_awoken) c->OnDestroy();
    for (auto* c : comps) c->MarkDead();
    o.MarkDead();

    // Detach from the owner; the memory waits in the graveyard until the end of the frame.
    std::unique_ptr<SceneObject> self;
    if (o.m_parent) {
        self = o.m_parent->DetachChild(&o);
    } else if (o.m_scene) {
        auto& roots = o.m_scene->m_roots;
        auto it = std::find_if(roots.begin(), roots.end(), [&](const auto& p) { return p.get() == &o; });
        if (it != roots.end()) {
            self = std::move(*it);
            roots.erase(it);
        }
    }
    if (self) Bury(std::move(self));
    // A template root (no parent, no scene) stays owned by whoever holds it.
}

}  // namespace engine
