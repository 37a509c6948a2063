/*
 * Builds and rearranges the object tree and tells Lifecycle when a change affects what is active
 * in a scene. Objects own children and components through unique_ptr, while plain pointers lead
 * back to owner, parent and scene. Those links are set before any activation, because Awake and
 * OnEnable run at once and may look around the tree.
 */
#include "engine/core/SceneObject.h"

#include <algorithm>

#include "engine/core/Lifecycle.h"
#include "engine/core/Log.h"

namespace engine {

SceneObject::SceneObject(std::string objectName) : name(std::move(objectName)) {
    auto t = std::make_unique<Transform>();
    t->m_object = this;
    m_transform = t.get();
    // The transform must stay in slot 0, where ReplaceTransform expects it.
    m_components.push_back(std::move(t));
}

SceneObject::~SceneObject() {
    // Children are released before components so that nothing outlives what it belongs to.
    m_children.clear();
    m_components.clear();
}

void SceneObject::SetActive(bool active) {
    if (m_activeSelf == active || m_destroying) return;
    const bool was = activeInHierarchy();
    m_activeSelf = active;
    const bool now = activeInHierarchy();
    // Only a change in the effective state counts: under an inactive parent, was and now are both
    // false, so the flag is stored and no callback runs.
    if (!m_scene || was == now) return;
    if (now)
        Lifecycle::Activate(*this);
    else
        Lifecycle::Deactivate(*this);
}

Component* SceneObject::AddComponent(std::unique_ptr<Component> component) {
    if (!component) return nullptr;
    Component* raw = component.get();
    raw->m_object = this;
    if (auto* t = dynamic_cast<Transform*>(raw)) {
        (void)t;
        Log::Error("A second transform cannot be added to '" + name + "'");
        Lifecycle::Bury(std::move(component));
        return nullptr;
    }
    m_components.push_back(std::move(component));
    Transform::StructureChanged();
    Lifecycle::ComponentAdded(*raw);
    return raw;
}

SceneObject* SceneObject::AddChild(std::unique_ptr<SceneObject> child) {
    if (!child) return nullptr;
    SceneObject* raw = child.get();
    raw->m_parent = this;
    Transform::HierarchyChanged();
    raw->transform().NoteChanged();
    Lifecycle::SetScene(*raw, m_scene);
    m_children.push_back(std::move(child));
    // Comes last, when parent, scene and ownership are in place for the callbacks.
    if (m_scene && raw->activeInHierarchy()) Lifecycle::Activate(*raw);
    return raw;
}

SceneObject* SceneObject::CreateChild(std::string childName) {
    return AddChild(std::make_unique<SceneObject>(std::move(childName)));
}

// Finds direct children only, null otherwise. The caller becomes the owner; m_scene stays as it
// was and no lifecycle call is made.
std::unique_ptr<SceneObject> SceneObject::DetachChild(SceneObject* child) {
    auto it = std::find_if(m_children.begin(), m_children.end(), [&](const auto& p) { return p.get() == child; });
    if (it == m_children.end()) return nullptr;
    auto out = std::move(*it);
    m_children.erase(it);
    out->m_parent = nullptr;
    Transform::StructureChanged();
    return out;
}

void SceneObject::ReplaceTransform(std::unique_ptr<Transform> t) {
    t->m_object = this;
    t->SetLocalPosition(m_transform->localPosition());
    t->SetLocalRotation(m_transform->localRotation());
    t->SetLocalScale(m_transform->localScale());
    m_transform = t.get();
    Transform::StructureChanged();
    // Moved out first, as assigning over the slot would delete the old transform at once instead
    // of burying it.
    std::unique_ptr<Component> old = std::move(m_components[0]);
    m_components[0] = std::move(t);
    Lifecycle::Bury(std::move(old));
}

}  // namespace engine
