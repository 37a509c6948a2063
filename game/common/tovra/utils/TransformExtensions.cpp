#include "game/common/tovra/utils/TransformExtensions.h"

#include "engine/core/Scene.h"
#include "engine/core/Transform.h"

namespace Tovra::Utils {

void TransformExtensions::DestroyChildren(engine::Transform& transform) {
    // Deferred destruction leaves the child list unchanged while we walk it.
    for (int i = 0; i < transform.childCount(); ++i) engine::Destroy(&transform.GetChild(i)->sceneObject());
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
