// A scene object: name, tag, layer, activation, one transform, components and children.
// An object owns its components and its children; a scene owns its root objects.
// An object outside any scene (a template) never receives lifecycle calls.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Transform.h"

namespace engine {

class Scene;

class SceneObject : public Object {
public:
    std::string name;
    std::string tag = "Untagged";
    /// 0-31. A change is noted on the transform's list of changes (the physics world files
    /// colliders by layer).
    int layer() const { return m_layer; }
    void SetLayer(int l) {
        if (l == m_layer) return;
        m_layer = l;
        m_transform->NoteChanged();
    }

    explicit SceneObject(std::string objectName = "Object");
    ~SceneObject() override;

    const std::string& GetName() const override { return name; }
    bool CompareTag(std::string_view t) const { return tag == t; }

    bool activeSelf() const { return m_activeSelf; }
    /// Active here and in every parent (inline: the bot's look and the frame ask it tens of
    /// thousands of times a run).
    bool activeInHierarchy() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (!o->m_activeSelf) return false;
        return true;
    }
    /// Activation runs Awake/OnEnable (or OnDisable) for the affected subtree at once.
    void SetActive(bool active);

    Transform& transform() const { return *m_transform; }
    /// Replaces the plain transform by a derived one (a UI rectangle) keeping pose and hierarchy.
    /// Only before any lifecycle call reached the object.
    template <class T>
    T* UseTransform();

    /// The scene this object lives in, or nullptr for templates and objects under construction.
    Scene* scene() const { return m_scene; }
    SceneObject* parentObject() const { return m_parent; }
    const std::vector<std::unique_ptr<SceneObject>>& children() const { return m_children; }
    const std::vector<std::unique_ptr<Component>>& components() const { return m_components; }

    /// Adds a component; in a scene and active in the hierarchy it gets Awake/OnEnable at once.
    template <class T, class... A>
    T* AddComponent(A&&... args) {
        auto made = std::make_unique<T>(std::forward<A>(args)...);
        NoteMessagesOf(*made);
        return static_cast<T*>(AddComponent(std::move(made)));
    }
    Component* AddComponent(std::unique_ptr<Component> component);

    /// Adds a child built outside the scene; it joins this object's scene with its lifecycle.
    SceneObject* AddChild(std::unique_ptr<SceneObject> child);
    /// Makes a new empty child.
    SceneObject* CreateChild(std::string childName);

    template <class T>
    T* GetComponent() const {
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroying) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroying) out.push_back(t);
        return out;
    }
    /// Self first, then depth-first; inactive objects only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto& ch : m_children) {
            if (ch->m_destroying) continue;
            if (auto* t = ch->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    /// Self, then up the parents.
    template <class T>
    T* GetComponentInParent() const {
        for (const SceneObject* o = this; o; o = o->m_parent)
            if (auto* t = o->GetComponent<T>()) return t;
        return nullptr;
    }

    bool IsDestroying() const { return m_destroying; }
    /// Every contact message any behaviour that woke on this object handles (Behaviour::
    /// ContactMessages bits); it only grows, so a clear bit means no behaviour here takes it.
    unsigned contactMessages() const { return m_contactMessages; }

private:
    friend class Transform;
    friend class Scene;
    friend class Lifecycle;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy()) return;
        for (auto& c : m_components)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->m_destroying) out.push_back(t);
        for (auto& ch : m_children)
            if (!ch->m_destroying) ch->CollectInChildren<T>(out, includeInactive);
    }
    void ReplaceTransform(std::unique_ptr<Transform> t);
    std::unique_ptr<SceneObject> DetachChild(SceneObject* child);

    Transform* m_transform = nullptr;  // always m_components[0]
    std::vector<std::unique_ptr<Component>> m_components;
    std::vector<std::unique_ptr<SceneObject>> m_children;
    SceneObject* m_parent = nullptr;
    Scene* m_scene = nullptr;
    int m_layer = 0;
    bool m_activeSelf = true;
    bool m_destroying = false;
    unsigned m_contactMessages = 0;
};

template <class T>
T* SceneObject::UseTransform() {
    static_assert(std::is_base_of_v<Transform, T>);
    auto t = std::make_unique<T>();
    T* raw = t.get();
    ReplaceTransform(std::move(t));
    return raw;
}

// Component lookups forward to the object.
template <class T>
T* Component::GetComponent() const { return m_object->GetComponent<T>(); }
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return m_object->GetComponentInChildren<T>(includeInactive);
}
template <class T>
T* Component::GetComponentInParent() const { return m_object->GetComponentInParent<T>(); }
template <class T>
std::vector<T*> Component::GetComponentsInChildren(bool includeInactive) const {
    return m_object->GetComponentsInChildren<T>(includeInactive);
}

}  // namespace engine
