// Builds scene objects from their JSON entries: object fields, components, children, and
// instances of other templates with their overrides.
#include "engine/content/AssetDatabase.h"
#include "engine/content/ContentLimits.h"
#include "engine/content/Instantiate.h"
#include "engine/content/LoadState.h"
#include "engine/content/Reflect.h"
#include "engine/core/Layers.h"

#include <algorithm>

namespace engine {

using nlohmann::json;

namespace {

using content_limits::MAX_OBJECT_DEPTH;
using content_limits::MAX_OBJECTS;

// Objects being built right now across every file, outer files included: a template built on
// demand from inside another file's instance adds its own levels to the same call stack.
thread_local int g_buildDepth = 0;
// Twice the per-file limit, so an outer file at its full depth still leaves room for one template
// of full depth loaded from inside it. Longer chains of templates stop here before the call stack
// grows further.
constexpr int MAX_BUILD_DEPTH = 2 * MAX_OBJECT_DEPTH;

// Raises a counter for the life of the scope and lowers it on every way out, including the early
// nullptr returns in BuildObject and BuildInstance. It keeps a reference, so the counter must
// outlive it.
struct DepthScope {
    explicit DepthScope(int& d) : depth(++d) {}
    ~DepthScope() { --depth; }
    int& depth;
};

// Height and size of a tree, to see what copying it would add before doing it.
void Measure(const SceneObject& o, int level, int& height, size_t& count) {
    // The results accumulate, so the caller starts both at zero and passes level 1 for the root. A
    // root with one child that has one child of its own gives height 3 and count 3.
    height = std::max(height, level);
    ++count;
    for (auto& child : o.children()) Measure(*child, level + 1, height, count);
}

// Counts `n` new objects against the file's limit; false (reported once) when it is exceeded.
bool CountObjects(ReadContext& ctx, size_t n) {
    auto& st = ctx.state();
    // The total is raised even when the limit is passed and is not lowered again, so later calls
    // for this file fail as well. The error is written just once, at the entry that crossed the
    // limit.
    st.objects += n;
    if (st.objects <= MAX_OBJECTS) return true;
    if (!st.tooMany) ctx.Fail("the file makes more than " + std::to_string(MAX_OBJECTS) + " objects (instances included)");
    st.tooMany = true;
    return false;
}

// Which object keys an entry may use.
enum class EntryKind { Plain, Instance, Override };

// Leaves `layer` untouched on failure, so the object keeps the layer it had. Both branches report
// their own error, and callers must not add another.
bool ReadLayer(ReadContext& ctx, const json& v, int& layer) {
    if (v.is_string()) {
        const int l = Layers::NameToLayer(v.get<std::string>());
        if (l < 0) {
            ctx.Expected(v, "a layer name from the scene's layer table or a number 0-31");
            return false;
        }
        layer = l;
        return true;
    }
    int64_t n = 0;
    // The type is tested first so that a value such as true gets the message that also mentions
    // names. A number such as 40 goes through ReadInteger, which reports the range 0 to 31 itself.
    if (!v.is_number() || !ctx.ReadInteger(v, n, 0, 31)) {
        if (!v.is_number()) ctx.Expected(v, "a layer name or a number 0-31");
        return false;
    }
    layer = static_cast<int>(n);
    return true;
}

/// The component an entry configures: the transform, a transform replacement, or a new one.
Component* ComponentFor(ReadContext& ctx, SceneObject& obj, const ClassInfo& info, const json& typeValue) {
    if (info.type == typeid(Transform)) return &obj.transform();
    // The order of these tests matters. A second entry of the transform type already in place
    // configures that same component, while a different type is refused once the plain Transform
    // has been replaced. typeid on the reference gives the dynamic type, so only an exact
    // Transform counts as not yet replaced.
    if (info.IsTransform()) {
        if (info.is(&obj.transform())) return &obj.transform();  // already replaced (override)
        const Transform& current = obj.transform();
        if (typeid(current) != typeid(Transform)) {
            auto s = ctx.Enter("type");
            ctx.Expected(typeValue, "at most one transform component per object");
            return nullptr;
        }
        return info.useAsTransform(obj);
    }
    if (!info.create) {
        auto s = ctx.Enter("type");
        ctx.Fail(info.name + " cannot be added to an object (abstract class)");
        return nullptr;
    }
    return obj.AddComponent(info.create());
}

// Reads each key of the entry into the registered field of that name. An unknown or bad field is
// reported and the loop goes on, so one load shows all the errors of a component. `skip` names the
// keys that steer the entry and are not fields.
void ApplyComponentFields(ReadContext& ctx, const json& entry, Component& c, const ClassInfo& info,
                          std::initializer_list<std::string_view> skip) {
    void* self = info.self(&c);
    for (auto& [key, value] : entry.items()) {
        bool skipped = false;
        for (auto k : skip) skipped = skipped || key == k;
        if (skipped) continue;
        auto s = ctx.Enter(key);
        if (key == "enabled") {
            // Only a Behaviour has the enabled switch. For other components the key falls through
            // to the field lookup, where it is either a registered field of that name or an error.
            if (auto* b = dynamic_cast<Behaviour*>(&c)) {
                bool enabled = true;
                if (ctx.ReadBool(value, enabled)) b->SetEnabled(enabled);
                continue;
            }
        }
        const FieldInfo* f = info.fields.Find(key);
        if (!f) {
            ctx.Fail("unknown field of " + info.name);
            continue;
        }
        // The record of set fields belongs to this file, and values copied from a template are not
        // in it. One override of a template's field therefore passes, and a second one in the same
        // file is reported and not read.
        if (ctx.state().FirstSet(self, f)) f->read(value, self, ctx);
    }
}

void ReadComponents(ReadContext& ctx, const json& list, SceneObject& obj) {
    size_t n = 0;
    if (!ctx.ExpectArray(list, n, "a list of components")) return;
    for (size_t i = 0; i < n; ++i) {
        auto s = ctx.Enter(i);
        const json& entry = list[i];
        if (!entry.is_object() || !entry.contains("type")) {
            ctx.Expected(entry, "a component {\"type\": name, ...fields}");
            continue;
        }
        const json& type = entry["type"];
        if (!type.is_string()) {
            auto ts = ctx.Enter("type");
            ctx.Expected(type, "a component type name");
            continue;
        }
        const ClassInfo* info = ContentRegistry::Find(type.get<std::string>());
        // A transform type needs no `create` function because it configures or replaces the
        // object's transform instead of being added beside it.
        if (!info || (!info->create && !info->IsTransform() && info->type != typeid(Transform))) {
            auto ts = ctx.Enter("type");
            ctx.Fail("unknown component type " + Describe(type));
            continue;
        }
        if (Component* c = ComponentFor(ctx, obj, *info, type)) ApplyComponentFields(ctx, entry, *c, *info, {"type"});
    }
}

// Makes the object reachable by references in this file. A bad id is reported and the object stays
// in the tree without one; a duplicate leaves the id with the object that had it first.
void RegisterId(ReadContext& ctx, const json& v, SceneObject& obj) {
    auto s = ctx.Enter("id");
    std::string id;
    if (!ctx.ReadString(v, id)) return;
    // The slash is reserved because ids inside an instance are stored as the instance id, a slash
    // and the inner id. Allowing it here could make an object's own id collide with such a key.
    if (id.empty() || id.find('/') != std::string::npos) {
        ctx.Expected(v, "an id without '/'");
        return;
    }
    auto& ids = ctx.state().ids;
    if (ids.count(id)) {
        ctx.Fail("duplicate id " + Describe(v) + " (ids are unique per file)");
        return;
    }
    // The raw pointer stays valid when the object's unique_ptr is later moved into its parent,
    // since the object itself does not move.
    ids[id] = &obj;
}

// Declared ahead because the two functions call each other: an instance's fields may hold
// overrides, and an override may set object fields.
void ApplyOverrides(ReadContext& ctx, const json& list, SceneObject& root, const std::string& templatePath);

// `kind` decides which keys are accepted: "id" is an unknown key in an override, and "override" is
// one in a plain entry. `templatePath` serves only the messages of nested overrides.
void ApplyObjectFields(ReadContext& ctx, const json& v, SceneObject& obj, EntryKind kind,
                       const std::string& templatePath = {}) {
    // nlohmann::json iterates object keys in sorted order, not as written. Children and components
    // are therefore handled before overrides, so an override can reach what the instance itself
    // adds, and position, rotation and scale come last of these, after a component entry may have
    // replaced the transform.
    for (auto& [key, value] : v.items()) {
        auto s = ctx.Enter(key);
        if (key == "name") {
            ctx.ReadString(value, obj.name);
        } else if (key == "id" && kind != EntryKind::Override) {
            // registered by the caller, which knows the id's scope
        } else if (key == "tag") {
            ctx.ReadString(value, obj.tag);
        } else if (key == "layer") {
            int layer = obj.layer();
            if (ReadLayer(ctx, value, layer)) obj.SetLayer(layer);
        } else if (key == "active") {
            bool active = true;
            if (ctx.ReadBool(value, active)) obj.SetActive(active);
        } else if (key == "position") {
            auto v = obj.transform().localPosition();
            if (ctx.Read(value, v)) obj.transform().SetLocalPosition(v);
        } else if (key == "rotation") {
            auto v = obj.transform().localRotation();
            if (ctx.Read(value, v)) obj.transform().SetLocalRotation(v);
        } else if (key == "scale") {
            auto v = obj.transform().localScale();
            if (ctx.Read(value, v)) obj.transform().SetLocalScale(v);
        } else if (key == "components") {
            ReadComponents(ctx, value, obj);
        } else if (key == "children") {
            size_t n = 0;
            if (!ctx.ExpectArray(value, n, "a list of child objects")) continue;
            for (size_t i = 0; i < n; ++i) {
                auto cs = ctx.Enter(i);
                // An unusable child is dropped after its error is recorded, and its siblings are
                // still built.
                if (auto child = BuildObject(ctx, value[i])) obj.AddChild(std::move(child));
            }
        } else if ((key == "instance" || key == "override") && kind == EntryKind::Instance) {
            if (key == "override") ApplyOverrides(ctx, value, obj, templatePath);
        } else if (kind == EntryKind::Override && (key == "path" || key == "component")) {
            // the override's own keys
        } else {
            ctx.Fail(kind == EntryKind::Override ? "unknown key of an override"
                                                 : "unknown object field (expected name, id, tag, layer, active, "
                                                   "position, rotation, scale, components, children)");
        }
    }
}

void ApplyOverrides(ReadContext& ctx, const json& list, SceneObject& root, const std::string& templatePath) {
    size_t n = 0;
    if (!ctx.ExpectArray(list, n, "a list of overrides [{\"path\": ..., ...}]")) return;
    for (size_t i = 0; i < n; ++i) {
        auto s = ctx.Enter(i);
        const json& o = list[i];
        if (!o.is_object() || !o.contains("path") || !o["path"].is_string()) {
            ctx.Expected(o, "an override {\"path\": names from the instance root[, \"component\": type], ...}");
            continue;
        }
        const std::string path = o["path"].get<std::string>();
        SceneObject* target = &root;
        // An empty path means the instance root. Other paths are searched in the copy, so an
        // override leaves the shared template as it was.
        if (!path.empty()) {
            Transform* t = root.transform().FindPath(path);
            if (!t) {
                auto ps = ctx.Enter("path");
                ctx.Fail("no object " + Describe(o["path"]) + " in " + templatePath);
                continue;
            }
            target = &t->sceneObject();
        }
        // Without a component the entry changes the object itself, which includes adding
        // components or children to it.
        if (!o.contains("component")) {
            ApplyObjectFields(ctx, o, *target, EntryKind::Override);
            continue;
        }
        const json& type = o["component"];
        const ClassInfo* info = type.is_string() ? ContentRegistry::Find(type.get<std::string>()) : nullptr;
        if (!info) {
            auto cs = ctx.Enter("component");
            if (type.is_string())
                ctx.Fail("unknown component type " + Describe(type));
            else
                ctx.Expected(type, "a component type name");
            continue;
        }
        Component* c = nullptr;
        // Takes the first match in component order. When an object holds several components of one
        // type, an override reaches only that first one.
        for (auto& comp : target->components())
            if (info->is(comp.get())) {
                c = comp.get();
                break;
            }
        if (!c) {
            auto cs = ctx.Enter("component");
            ctx.Fail("object " + Describe(o["path"]) + " has no " + info->name + " component");
            continue;
        }
        ApplyComponentFields(ctx, o, *c, *info, {"path", "component"});
    }
}

std::unique_ptr<SceneObject> BuildInstance(ReadContext& ctx, const json& v) {
    const json& pathValue = v["instance"];
    std::string path;
    {
        auto s = ctx.Enter("instance");
        if (!pathValue.is_string()) {
            ctx.Expected(pathValue, "a template path");
            return nullptr;
        }
        path = pathValue.get<std::string>();
    }
    // A load that carries its own database finds nested templates there; otherwise the global one
    // is used.
    AssetDatabase& db = ctx.state().db ? *ctx.state().db : AssetDatabase::Get();
    std::string whyNot;
    const SceneObject* tmpl = db.LoadTemplate(path, whyNot);
    if (!tmpl) {
        auto s = ctx.Enter("instance");
        ctx.Fail(whyNot);
        return nullptr;
    }
    int height = 0;
    size_t count = 0;
    Measure(*tmpl, 1, height, count);
    // `depth` already counts this instance's own level, which is also level 1 of the template,
    // hence the minus one. An instance directly under the file's root has depth 2, and with a
    // template of height 3 it reaches 2 - 1 + 3 = 4 levels.
    if (ctx.state().depth - 1 + height > MAX_OBJECT_DEPTH) {
        auto s = ctx.Enter("instance");
        ctx.Fail("objects nest deeper than " + std::to_string(MAX_OBJECT_DEPTH) + " levels with this instance");
        return nullptr;
    }
    // The whole template is charged before cloning, so a copy that would exceed the limit is not
    // made. The count includes the instance root.
    if (!CountObjects(ctx, count)) return nullptr;
    CloneMap map;
    auto obj = CloneTree(*tmpl, map);
    if (v.contains("id")) {
        RegisterId(ctx, v["id"], *obj);
        // Ids inside the instance are reachable as "<instance id>/<inner id>", to any depth.
        if (v["id"].is_string())
            if (const auto* inner = db.TemplateIds(path)) {
                // With the instance id "door" and an inner id "hinge/pin" the key becomes
                // "door/hinge/pin". Inner ids belong to the template's objects, so the clone map
                // is needed to find the matching copies.
                const std::string prefix = v["id"].get<std::string>() + "/";
                for (auto& [id, src] : *inner)
                    if (auto* copy = dynamic_cast<SceneObject*>(map.CopyOf(src))) ctx.state().ids[prefix + id] = copy;
            }
    }
    // Runs after cloning so that the entry's own values win over those copied from the template.
    ApplyObjectFields(ctx, v, *obj, EntryKind::Instance, path);
    return obj;
}

}  // namespace

std::unique_ptr<SceneObject> BuildObject(ReadContext& ctx, const json& v) {
    if (!v.is_object()) {
        ctx.Expected(v, "an object");
        return nullptr;
    }
    // Tested before the counters go up, so an object at exactly the limit is still built and the
    // next level is refused.
    if (ctx.state().depth >= MAX_OBJECT_DEPTH || g_buildDepth >= MAX_BUILD_DEPTH) {
        ctx.Fail("objects nest deeper than " + std::to_string(MAX_OBJECT_DEPTH) + " levels");
        return nullptr;
    }
    DepthScope fileDepth(ctx.state().depth), allDepth(g_buildDepth);
    // Branches off before the count below because BuildInstance charges all the template's
    // objects, its root among them.
    if (v.contains("instance")) return BuildInstance(ctx, v);
    if (!CountObjects(ctx, 1)) return nullptr;
    auto obj = std::make_unique<SceneObject>("Object");
    // Registered before the children are built, so when a child repeats the id, the parent keeps
    // it and the error points at the child.
    if (v.contains("id")) RegisterId(ctx, v["id"], *obj);
    ApplyObjectFields(ctx, v, *obj, EntryKind::Plain);
    return obj;
}

}  // namespace engine
