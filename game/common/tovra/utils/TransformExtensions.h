// Destroying every child of a transform.
#pragma once

namespace engine {
class Transform;
}

namespace Tovra::Utils {

class TransformExtensions {
public:
    /// Requests the destruction of every child's scene object; the engine carries it out at the
    /// end of the frame, so until then the children stay in place.
    static void DestroyChildren(engine::Transform& transform);
    /// Destroys every child's scene object at once: on return `transform` has no children.
    static void DestroyChildrenImmediate(engine::Transform& transform);
};

}  // namespace Tovra::Utils
