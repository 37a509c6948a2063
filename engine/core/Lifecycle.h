// The lifecycle rules (internal to the engine): activation, enabling, starts, destruction.
#pragma once

#include <memory>
#include <vector>

#include "engine/core/Scene.h"

namespace engine {

class Lifecycle {
public:
    /// The roots just became active in the hierarchy (or joined a scene active). With
    /// executionOrder, components with lower order values run Awake/OnEnable first.
    static void Activate(const std::vector<SceneObject*>& roots, bool executionOrder);
    static void Activate(SceneObject* const* roots, size_t count, bool executionOrder);
    /// One subtree, without execution order (instantiation, activation, reparenting).
    static void Activate(SceneObject& root) {
        SceneObject* r = &root;
        Activate(&r, 1, false);
    }
    /// `root` just left the active hierarchy.
    static void Deactivate(SceneObject& root);
    static void ComponentAdded(Component& c);
    static void SetEnabled(Behaviour& b, bool enabled);
    static void DestroyObject(SceneObject& o);
    static void DestroyComponent(Component& c);
    static void SetScene(SceneObject& root, Scene* scene);
    /// Frees the memory of objects destroyed since the last call.
    static void FlushGraveyard();
    static void Bury(std::unique_ptr<Object> o);
    /// Takes the room the walks and the graveyard keep (done by every new scene), so that the
    /// first destruction of a race allocates nothing.
    static void Prepare();

private:
    static void Collect(SceneObject& o, std::vector<Ref<Component>>& out);
    /// Marks it awake, notes the contact messages it takes, then runs its Awake.
    static void Awaken(Component& c);
    static void Enable(Component& c);
    static void Disable(Component& c);
};

}  // namespace engine
