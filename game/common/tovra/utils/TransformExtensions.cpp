#include "game/common/tovra/utils/TransformExtensions.h"

#include <vector>

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Tovra::Utils {

void TransformExtensions::DestroyChildren(engine::Transform& transform) {
    // In a scene destruction is deferred and the list stays as it is; outside one (a template)
    // it is immediate, so walk a copy of the list.
    std::vector<engine::SceneObject*> children;
    for (int i = 0; i < transform.childCount(); ++i)
        children.push_back(&transform.GetChild(i)->sceneObject());
    for (engine::SceneObject* child : children) engine::Destroy(child);
}

void TransformExtensions::DestroyChildrenImmediate(engine::Transform& transform) {
    // Each destruction removes the child from the list at once: always take the last one.
    while (transform.childCount() > 0) {
        const int before = transform.childCount();
        engine::DestroyImmediate(&transform.GetChild(before - 1)->sceneObject());
        if (transform.childCount() == before) break;  // never loop on a child that would not go
    }
}

}  // namespace Tovra::Utils
