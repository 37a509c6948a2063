// Live copies of templates (or of any object tree).
//
// A copy gets every registered field of every component; references to objects and components
// inside the copied tree point to the copies, references outside it (other templates, scene
// objects, assets) stay as they are. State that is not registered starts at its code default,
// as in a freshly made component; code listeners of event lists are not copied. Components
// whose class is not registered are left out (with a warning).
#pragma once

#include <memory>
#include <unordered_map>

#include "engine/content/FieldCodec.h"

namespace engine {

/// Source-to-copy map of one copy operation (objects and components).
class CloneMap : public CloneContext {
public:
    Object* Map(Object* src) const override;
    /// The copy of src, or nullptr when src is not in the copied tree.
    Object* CopyOf(const Object* src) const;
    void Add(const Object* src, Object* copy) { m_map[src] = copy; }
    /// Room for `n` more entries (a copy knows its size before it starts).
    void Reserve(size_t n) { m_map.reserve(m_map.size() + n); }

private:
    std::unordered_map<const Object*, Object*> m_map;
};

/// Copies a tree without placing it in a scene (no lifecycle call reaches it).
std::unique_ptr<SceneObject> CloneTree(const SceneObject& src, CloneMap& map);

/// A live copy under `parent` (its local pose as in the template), or a root of the running
/// engine's scene. Awake/OnEnable run inside the call, parent before children.
SceneObject* Instantiate(const SceneObject& tmpl, Transform* parent = nullptr);
/// A live copy placed at a world position and rotation.
SceneObject* Instantiate(const SceneObject& tmpl, const Vec3& position, const Quat& rotation,
                         Transform* parent = nullptr);

/// Copies `of`'s object (and children) and returns the copy of `of`. Used by the typed form.
Object* InstantiateFor(const Object& of, Transform* parent, const Vec3* position, const Quat* rotation);

/// A live copy of the object holding component `c`; returns the copy's matching component.
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T& c, Transform* parent = nullptr) {
    return dynamic_cast<T*>(InstantiateFor(c, parent, nullptr, nullptr));
}
template <class T>
    requires std::is_base_of_v<Component, T>
T* Instantiate(const T& c, const Vec3& position, const Quat& rotation, Transform* parent = nullptr) {
    return dynamic_cast<T*>(InstantiateFor(c, parent, &position, &rotation));
}

}  // namespace engine
