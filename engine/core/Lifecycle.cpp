/*
 * Drives components through Awake, OnEnable, OnDisable and OnDestroy as objects join, leave or are
 * destroyed. Activation and deactivation first snapshot the affected components onto a shared
 * stack, then run handlers from that snapshot, because handlers may change the tree underneath.
 * Destruction runs the handlers, marks the targets dead so that every Ref reads empty, and moves
 * ownership to a graveyard. Memory is released only by FlushGraveyard, so it must not run while
 * one of these walks is in progress. The stacks and the graveyard are unlocked statics, so all
 * calls belong on one thread.
 */
#include "engine/core/Lifecycle.h"

#include <algorithm>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {
// Room for a busy frame's walks and destructions, taken with the first use rather than at the
// first pickup of a race.
template <class T>
std::vector<T> Reserved(size_t n) {
    std::vector<T> v;
    v.reserve(n);
    return v;
}
std::vector<std::unique_ptr<Object>>& Graveyard() {
    static std::vector<std::unique_ptr<Object>> g = Reserved<std::unique_ptr<Object>>(64);
    return g;
}
// What FlushGraveyard is destroying (kept for its capacity).
std::vector<std::unique_ptr<Object>>& Burying() {
    static std::vector<std::unique_ptr<Object>> b = Reserved<std::unique_ptr<Object>>(64);
    return b;
}
// Scratch stacks for the walks below. They nest (a handler may activate, deactivate or destroy
// while a walk runs), so each walk uses the part above where it started, by index.
std::vector<Ref<Component>>& ComponentStack() {
    static std::vector<Ref<Component>> s = Reserved<Ref<Component>>(256);
    return s;
}
std::vector<SceneObject*>& ObjectStack() {
    static std::vector<SceneObject*> s = Reserved<SceneObject*>(64);
    return s;
}
// Raw pointers are enough here: a component destroyed mid-walk is buried, not freed, so its
// address stays valid until the next flush.
std::vector<Component*>& DestroyingStack() {
    static std::vector<Component*> s = Reserved<Component*>(64);
    return s;
}
}  // namespace

void Lifecycle::Bury(std::unique_ptr<Object> o) { Graveyard().push_back(std::move(o)); }

// Touching each static builds it and reserves its room; later calls find them built and change
// nothing.
void Lifecycle::Prepare() {
    Graveyard();
    Burying();
    ComponentStack();
    ObjectStack();
    DestroyingStack();
}

void Lifecycle::FlushGraveyard() {
    // Destructors never call back into game code, but a large tree may bury more: loop.
    while (!Graveyard().empty()) {
        std::vector<std::unique_ptr<Object>>& dead = Burying();
        // After the swap, anything a destructor buries lands in the other vector, not the one
        // being cleared, and the loop picks it up on its next pass.
        dead.swap(Graveyard());
        dead.clear();
    }
}

void Lifecycle::SetScene(SceneObject& root, Scene* scene) {
    root.m_scene = scene;
    for (auto& ch : root.m_children) SetScene(*ch, scene);
}

// Parents come before children, and an inactive or dying object cuts off its whole subtree.
void Lifecycle::Collect(SceneObject& o, std::vector<Ref<Component>>& out) {
    if (!o.activeInHierarchy() || o.m_destroying) return;
    for (auto& c : o.m_components) out.emplace_back(c.get());
    for (auto& ch : o.m_children) Collect(*ch, out);
}

void Lifecycle::Awaken(Component& c) {
    // Set before Awake runs, so a nested activation started from Awake does not awaken the
    // component again.
    c.m_awoken = true;
    if (Behaviour* b = c.AsBehaviour()) {
        b->m_contactMessages = b->m_definedContactMessages;
        SceneObject& o = *c.m_object;
        // Only new bits count as a change: object mask 01 with behaviour mask 10 becomes 11 and is
        // noted, while a second behaviour with 10 adds nothing.
        if ((o.m_contactMessages | b->m_contactMessages) != o.m_contactMessages) {
            o.m_contactMessages |= b->m_contactMessages;
            o.transform().NoteChanged();  // the physics world notes who listens per collider
        }
    }
    c.Awake();
}

void Lifecycle::Enable(Component& c) {
    if (c.m_live || c.m_destroying) return;
    // Set ahead of OnEnable, so a nested Enable returns early and OnEnable is not repeated.
    c.m_live = true;
    if (c.m_enabledChanges) ++*c.m_enabledChanges;
    c.OnEnable();
    // The pending flag keeps a behaviour that is toggled several times before its start from being
    // queued twice.
    if (auto* b = c.AsBehaviour(); b && !b->m_started && !b->m_startPending && c.m_object->m_scene) {
        b->m_startPending = true;
        c.m_object->m_scene->m_pendingStart.emplace_back(b);
    }
}

void Lifecycle::Disable(Component& c) {
    // Pairs the handlers: OnDisable runs only for a component that went through Enable.
    if (!c.m_live) return;
    c.m_live = false;
    if (c.m_enabledChanges) ++*c.m_enabledChanges;
    c.OnDisable();
}

void Lifecycle::Activate(const std::vector<SceneObject*>& roots, bool executionOrder) {
    Activate(roots.data(), roots.size(), executionOrder);
}

void Lifecycle::Activate(SceneObject* const* roots, size_t count, bool executionOrder) {
    std::vector<Ref<Component>>& comps = ComponentStack();
    const size_t first = comps.size();
    for (size_t i = 0; i < count; ++i)
        if (roots[i]->m_scene) Collect(*roots[i], comps);
    // Sorts only this walk's part, leaving outer walks' entries in place. Being stable, it keeps
    // hierarchy order on ties: orders 5, 0, 5 run as 0, then the two 5s as collected.
    if (executionOrder)
        std::stable_sort(comps.begin() + static_cast<std::ptrdiff_t>(first), comps.end(),
                         [](const Ref<Component>& a, const Ref<Component>& b) {
                             return a->ExecutionOrder() < b->ExecutionOrder();
                         });
    const size_t last = comps.size();
    for (size_t i = first; i < last; ++i) {
        // A copy, not a reference: a nested walk can grow the stack and move its elements.
        const Ref<Component> ref = comps[i];
        Component* c = ref.get();
        if (!c || c->m_destroying || !c->m_object->activeInHierarchy()) continue;
        if (!c->m_awoken) {
            Awaken(*c);
            // Awake may have destroyed the component or deactivated its object, in which case
            // OnEnable must not follow.
            if (!ref || c->m_destroying || !c->m_object->activeInHierarchy()) continue;
        }
        if (c->IsEnabled()) Enable(*c);
    }
    comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(first), comps.end());
}

void Lifecycle::Deactivate(SceneObject& root) {
    if (!root.m_scene) return;
    std::vector<Ref<Component>>& comps = ComponentStack();
    const size_t first = comps.size();
    // The subtree is already flagged inactive; walk what was active below the root.
    struct Walk {
        static void Run(SceneObject& o, std::vector<Ref<Component>>& out) {
            for (auto& c : o.m_components) out.emplace_back(c.get());
            // Tests each child's own flag, since activeInHierarchy is already false for everything
            // below the root.
            for (auto& ch : o.m_children)
                if (ch->m_activeSelf) Run(*ch, out);
        }
    };
    Walk::Run(root, comps);
    const size_t last = comps.size();
    for (size_t i = first; i < last; ++i) {
        Component* c = comps[i].get();
        if (!c) continue;
        if (auto* b = c->AsBehaviour()) {
            if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
        }
        Disable(*c);
    }
    comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(first), comps.end());
}

void Lifecycle::ComponentAdded(Component& c) {
    SceneObject& o = *c.m_object;
    // On an inactive object Awake is put off until Activate collects the component.
    if (!o.m_scene || !o.activeInHierarchy()) return;
    Awaken(c);
    if (c.IsAlive() && !c.m_destroying && o.activeInHierarchy() && c.IsEnabled()) Enable(c);
}

void Lifecycle::SetEnabled(Behaviour& b, bool enabled) {
    if (b.m_enabled == enabled) return;
    b.m_enabled = enabled;
    // Enable and Disable bump the same counter, so one call can raise it by two; it signals a
    // change rather than counting toggles.
    if (b.m_enabledChanges) ++*b.m_enabledChanges;
    // Otherwise only the flag is stored, and Activate reads it through IsEnabled later.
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
    // Blocks re-entry from the handlers below, and makes Enable refuse the component from here on.
    c.m_destroying = true;
    Transform::StructureChanged();
    if (auto* b = c.AsBehaviour()) {
        if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
    }
    Disable(c);
    if (c.m_awoken) c.OnDestroy();
    // Comes after the handlers, so Refs to the component still resolve inside OnDisable and
    // OnDestroy.
    c.MarkDead();
    // Searched only now, because the handlers may have added or removed components and shifted
    // positions.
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
    Transform::StructureChanged();
    std::vector<SceneObject*>& kids = ObjectStack();
    const size_t firstKid = kids.size();
    // Snapshot needed because each child detaches itself from m_children as it is destroyed.
    for (auto& ch : o.m_children) kids.push_back(ch.get());
    const size_t lastKid = kids.size();
    for (size_t i = firstKid; i < lastKid; ++i) DestroyObject(*kids[i]);
    kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(firstKid), kids.end());

    std::vector<Component*>& comps = DestroyingStack();
    const size_t first = comps.size();
    for (auto& c : o.m_components) comps.push_back(c.get());
    const size_t last = comps.size();
    // Separate passes: with components A and B, both are disabled before A's OnDestroy runs, and
    // both stay alive to Refs until the last OnDestroy returns.
    for (size_t i = first; i < last; ++i) {
        Component* c = comps[i];
        c->m_destroying = true;
        if (auto* b = c->AsBehaviour()) {
            if (auto* e = Engine::TryGet()) e->routines().StopAll(*b);
        }
        Disable(*c);
    }
    for (size_t i = first; i < last; ++i)
        if (comps[i]->m_awoken) comps[i]->OnDestroy();
    for (size_t i = first; i < last; ++i) comps[i]->MarkDead();
    comps.erase(comps.begin() + static_cast<std::ptrdiff_t>(first), comps.end());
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
