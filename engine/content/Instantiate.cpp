/*
 * Copies a tree of scene objects in two passes. The first builds objects and components and
 * records each source with its copy in a CloneMap; the second copies registered fields, looking
 * references up in that finished map. InstantiateFor wraps this: it finds the object to copy,
 * chooses the scene, sets the pose while the copy is still detached, then hands ownership to the
 * scene or to the parent object.
 */
#include "engine/content/Instantiate.h"

#include <typeinfo>

#include "engine/content/Reflect.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"

namespace engine {

// Falls back to src itself when there is no entry, which is what leaves references out of the tree
// unchanged. CopyOf gives nullptr in that case, so callers can tell "not copied" from "copied".
Object* CloneMap::Map(Object* src) const {
    if (!src) return nullptr;
    auto it = m_map.find(src);
    return it == m_map.end() ? src : it->second;
}

Object* CloneMap::CopyOf(const Object* src) const {
    auto it = m_map.find(src);
    return it == m_map.end() ? nullptr : it->second;
}

namespace {

struct Pair {
    const Component* src;
    Component* dst;
    const ClassInfo* info;
};

// What one copy has learnt: the class of each component type met so far (a tree holds few
// kinds of component, many times over) and the pairs whose fields are still to copy.
struct CopyState {
    std::vector<Pair> pairs;
    std::vector<std::pair<const std::type_info*, const ClassInfo*>> classes;
    // A linear search, as the list stays short. A failed lookup is stored as nullptr too, so an
    // unregistered class asks the registry once per copy.
    const ClassInfo* ClassOf(const std::type_info& type) {
        for (auto& [t, info] : classes)
            if (*t == type) return info;
        const ClassInfo* info = ContentRegistry::Find(std::type_index(type));
        classes.emplace_back(&type, info);
        return info;
    }
};

// Objects and components of a tree, for the room the copy's map takes at once.
size_t CountParts(const SceneObject& o) {
    // Counts dead components and children being destroyed as well, though the copy skips them, so
    // it can exceed what is needed. An object with 3 components and a child with 2 gives 4 + 3 =
    // 7.
    size_t n = 1 + o.components().size();
    for (auto& ch : o.children()) n += CountParts(*ch);
    return n;
}

std::unique_ptr<SceneObject> CopyStructure(const SceneObject& src, CloneMap& map, CopyState& state) {
    std::vector<Pair>& pairs = state.pairs;
    auto dst = std::make_unique<SceneObject>(src.name);
    dst->tag = src.tag;
    dst->SetLayer(src.layer());
    dst->SetActive(src.activeSelf());  // outside a scene this only sets the flag
    map.Add(&src, dst.get());

    const Transform& st = src.transform();
    Transform* dt = &dst->transform();
    // typeid on a reference gives the runtime class. A plain Transform gets no pair: its pose, set
    // below, is all that is carried over.
    if (typeid(st) != typeid(Transform)) {
        const ClassInfo* info = state.ClassOf(typeid(st));
        if (info && info->useAsTransform) {
            // dt now names the replacement, so the pose and the map entry below go to the
            // transform the copy really uses.
            dt = info->useAsTransform(*dst);
            pairs.push_back({&st, dt, info});
        } else {
            Log::Warning("Instantiate: the transform of '" + src.name + "' is of an unregistered class; a plain one is used");
        }
    }
    dt->SetLocalPosition(st.localPosition());
    dt->SetLocalRotation(st.localRotation());
    dt->SetLocalScale(st.localScale());
    map.Add(&st, dt);

    for (auto& c : src.components()) {
        // The transform was handled above; creating it again here would give the copy a second
        // one.
        if (c.get() == &st || !c->IsAlive()) continue;
        const Component& comp = *c;
        const ClassInfo* info = state.ClassOf(typeid(comp));
        if (!info || !info->create) {
            Log::Warning("Instantiate: a component of '" + src.name + "' is of an unregistered class and is not copied");
            continue;
        }
        Component* copy = dst->AddComponent(info->create());
        map.Add(c.get(), copy);
        pairs.push_back({c.get(), copy, info});
    }
    for (auto& ch : src.children()) {
        if (ch->IsDestroying()) continue;
        dst->AddChild(CopyStructure(*ch, map, state));
    }
    return dst;
}

}  // namespace

std::unique_ptr<SceneObject> CloneTree(const SceneObject& src, CloneMap& map) {
    CopyState state;
    const size_t parts = CountParts(src);
    map.Reserve(parts);
    state.pairs.reserve(parts);
    auto root = CopyStructure(src, map, state);
    // Fields after the whole structure exists, so references into the tree find their copies.
    for (auto& p : state.pairs) {
        // self takes a non-const Component, hence the cast. One ClassInfo converts both sides, so
        // the field copiers get matching pointers.
        void* s = p.info->self(const_cast<Component*>(p.src));
        void* d = p.info->self(p.dst);
        for (auto& f : p.info->fields.fields) f.copy(s, d, map);
        // The enabled flag is carried over apart from the field list.
        if (const Behaviour* sb = p.src->AsBehaviour())
            if (Behaviour* db = p.dst->AsBehaviour()) db->SetEnabled(sb->IsEnabled());
    }
    return root;
}

Object* InstantiateFor(const Object& of, Transform* parent, const Vec3* position, const Quat* rotation) {
    const SceneObject* tmpl = dynamic_cast<const SceneObject*>(&of);
    // A component stands for the object that holds it, so the whole object is copied.
    if (!tmpl)
        if (auto* c = dynamic_cast<const Component*>(&of)) tmpl = &c->sceneObject();
    if (!tmpl) return nullptr;

    // Stays null when the parent is itself outside a scene; the copy is then only attached to it.
    Scene* scene = parent ? parent->sceneObject().scene() : nullptr;
    if (!parent) {
        Engine* e = Engine::TryGet();
        if (!e) {
            Log::Error("Instantiate('" + tmpl->name + "'): no engine is running");
            return nullptr;
        }
        scene = &e->scene();
    }
    CloneMap map;
    auto copy = CloneTree(*tmpl, map);
    // With either one missing, the copy keeps the template's local pose.
    if (position && rotation) {
        Transform& t = copy->transform();
        if (parent) {
            // The copy is not attached yet, so world values are converted to the parent's space by
            // hand. With parent and requested rotation both 90 degrees about Y, the local rotation
            // is identity.
            t.SetLocalPosition(parent->InverseTransformPoint(*position));
            t.SetLocalRotation(glm::inverse(parent->rotation()) * *rotation);
        } else {
            t.SetLocalPosition(*position);
            t.SetLocalRotation(*rotation);
        }
    }
    // Null when `of` is a component the copy left out.
    Object* result = map.CopyOf(&of);
    if (scene)
        scene->Adopt(std::move(copy), parent);
    else
        parent->sceneObject().AddChild(std::move(copy));  // under a template: no lifecycle
    // Adopt may run Awake and OnEnable, and user code there can destroy the copy, so it is checked
    // afterwards.
    return result && result->IsAlive() ? result : nullptr;
}

// The cast holds because the map pairs a SceneObject source with a SceneObject copy.
SceneObject* Instantiate(const SceneObject& tmpl, Transform* parent) {
    return static_cast<SceneObject*>(InstantiateFor(tmpl, parent, nullptr, nullptr));
}

SceneObject* Instantiate(const SceneObject& tmpl, const Vec3& position, const Quat& rotation, Transform* parent) {
    return static_cast<SceneObject*>(InstantiateFor(tmpl, parent, &position, &rotation));
}

}  // namespace engine
