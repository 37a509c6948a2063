// Alpha and pointer blocking for a UI subtree.
// Nested groups multiply their alpha. A button or slider takes the pointer only when every
// enclosing group blocks the pointer and is interactable; graphics under a group that does not
// block the pointer are transparent to it (a press goes to what lies beneath). A disabled
// GroupAlpha (or one on an inactive object) has no effect.
#pragma once

#include "engine/core/Component.h"

namespace engine {

template <class T>
class TypeInfo;
class Transform;

class GroupAlpha : public Behaviour {
public:
    float alpha = 1.0f;
    bool blocksPointer = true;
    bool interactable = true;

    /// Product of the alpha of every enabled group at or above `t` (up to the root).
    static float EffectiveAlpha(const Transform& t);
    /// Every enabled group at or above `t` blocks the pointer.
    static bool BlocksPointer(const Transform& t);
    /// Every enabled group at or above `t` is interactable.
    static bool Interactable(const Transform& t);

    static void Reflect(TypeInfo<GroupAlpha>& t);
};

}  // namespace engine
