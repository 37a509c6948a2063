// Resolving a file's references and event calls once every id in it is known.
#include <cfloat>
#include <climits>
#include <cmath>

#include "engine/content/AssetDatabase.h"
#include "engine/content/LoadState.h"
#include "engine/content/Reflect.h"

namespace engine {

using nlohmann::json;

namespace {

using State = ReadContext::State;

std::string Quote(const std::string& s) { return "\"" + s + "\""; }

/// The object a reference names (by id in this file, or a template's root).
SceneObject* ResolveObject(State& st, const std::string& where, const json& v, std::string& label) {
    // The value must hold "ref" or "asset" as a string, since the const lookups below don't check
    // for a missing key. The label is set before the lookup so ResolveTarget can name the object
    // in its own errors.
    if (v.contains("ref")) {
        const std::string id = v["ref"].get<std::string>();
        label = Quote(id);
        auto it = st.ids.find(id);
        if (it == st.ids.end()) {
            st.Error(where, "no object with id " + Quote(id) + " in this file");
            return nullptr;
        }
        return it->second;
    }
    const std::string path = v["asset"].get<std::string>();
    label = Quote(path);
    AssetDatabase& db = st.db ? *st.db : AssetDatabase::Get();
    std::string whyNot;
    const SceneObject* root = db.LoadTemplate(path, whyNot);
    if (!root) {
        st.Error(where, whyNot);
        return nullptr;
    }
    return const_cast<SceneObject*>(root);  // templates are immutable once loaded; refs only read them
}

/// The object or component a reference names. Without "component", `pick` chooses.
Object* ResolveTarget(State& st, const std::string& where, const json& v,
                      const std::function<Object*(SceneObject&)>& pick, const std::string& typeName) {
    std::string label;
    SceneObject* obj = ResolveObject(st, where, v, label);
    if (!obj) return nullptr;
    if (!v.contains("component")) {
        // A null pick means the object itself is the target, which is how ResolvePending resolves
        // call targets. With a pick, null means the object lacks the wanted component.
        Object* target = pick ? pick(*obj) : obj;
        if (!target) st.Error(where, "object " + label + " has no " + typeName + " component");
        return target;
    }
    const std::string type = v["component"].get<std::string>();
    const ClassInfo* info = ContentRegistry::Find(type);
    if (!info) {
        st.Error(where, "unknown component type " + Quote(type));
        return nullptr;
    }
    // The first match in component order wins, and instances of derived classes count as matches.
    // Naming a component bypasses pick, so the caller still has to check that the result has the
    // type it needs.
    for (auto& c : obj->components())
        if (info->is(c.get())) return c.get();
    st.Error(where, "object " + label + " has no " + type + " component");
    return nullptr;
}

/// The callable method `name` of the target's class (or of a registered base it derives from).
const MethodInfo* FindMethod(const Object& target, const std::string& name, std::string& className) {
    // typeid of a reference gives the dynamic class, so the most derived class is tried first.
    // className is filled even when no method is found, because ResolvePending puts it in the
    // error message.
    const ClassInfo* exact = ContentRegistry::Find(std::type_index(typeid(target)));
    className = exact ? exact->name : ReflectedTypeName(typeid(target));
    if (exact)
        if (auto* m = exact->FindMethod(name)) return m;
    // This covers a target whose own class is unregistered or doesn't list the method. Classes are
    // tried in registration order and the first one with the name wins. Its invoke casts the
    // target to the class that declares the method, so a derived instance works.
    for (const ClassInfo* info : ContentRegistry::All())
        if (info->is(&target))
            if (auto* m = info->FindMethod(name)) return m;
    return nullptr;
}

// Checks the authored argument against the method's parameter kind and converts it. out is written
// only on success; each failure adds one error under where and returns false.
bool ReadFixedArg(State& st, const std::string& where, const MethodInfo& m, const std::string& className,
                  const json& arg, EventArg& out) {
    auto expected = [&](const std::string& what) {
        st.Error(where, "expected " + what + " (the argument of " + className + "." + m.name + "), got " + Describe(arg));
        return false;
    };
    switch (m.arg) {
        case ArgKind::None:
            st.Error(where, className + "." + m.name + " takes no argument");
            return false;
        case ArgKind::Bool:
            if (!arg.is_boolean()) return expected("true or false");
            out = arg.get<bool>();
            return true;
        case ArgKind::Int:
            if (!arg.is_number_integer()) return expected("a whole number");
            // The JSON library stores non-negative numbers as unsigned, so each form is compared
            // in its own type. 3000000000 is above 2147483647 and is rejected; read as signed,
            // 18446744073709551615 would turn into -1 and pass.
            if (arg.is_number_unsigned() ? arg.get<uint64_t>() > INT_MAX
                                         : arg.get<int64_t>() < INT_MIN || arg.get<int64_t>() > INT_MAX)
                return expected("a whole number that fits 32 bits");
            out = arg.get<int>();
            return true;
        case ArgKind::Float:
            if (!arg.is_number()) return expected("a number");
            // The range is tested as a double because converting an out-of-range double to float
            // is undefined. 1e39 is rejected here, while a whole number such as 5 is accepted and
            // becomes 5.0.
            if (std::abs(arg.get<double>()) > FLT_MAX) return expected("a number from -3.4e38 to 3.4e38");
            out = arg.get<float>();
            return true;
        case ArgKind::String:
            if (!arg.is_string()) return expected("a string");
            out = arg.get<std::string>();
            return true;
        case ArgKind::Object: {
            // An explicit null is a valid argument: it stores an empty reference, which the method
            // receives as a null pointer.
            if (arg.is_null()) {
                out = Ref<Object>();
                return true;
            }
            // Comparing the two contains results with != demands exactly one of "ref" and "asset".
            // The string checks matter because ResolveObject and ResolveTarget call
            // get<std::string>, which throws on any other type.
            const bool shape = arg.is_object() && (arg.contains("ref") != arg.contains("asset")) &&
                               (arg.contains("ref") ? arg["ref"].is_string() : arg["asset"].is_string()) &&
                               (!arg.contains("component") || arg["component"].is_string());
            if (!shape) return expected("a reference to a " + m.argTypeName);
            Object* target = ResolveTarget(st, where, arg, m.pickArg, m.argTypeName);
            if (!target) return false;
            // Needed when "component" names a class unrelated to the parameter type, since pickArg
            // was not consulted then. Without it the cast in ArgAs would quietly hand the method a
            // null pointer.
            if (m.acceptsArg && !m.acceptsArg(target)) return expected("a reference to a " + m.argTypeName);
            out = Ref<Object>(target);
            return true;
        }
    }
    return false;
}

}  // namespace

// Call this after every object in the file is built, because a reference may name an object that
// comes later. Errors are collected instead of stopping the pass, so one load reports all bad
// references and calls. Both lists end up empty, which makes a second call do nothing.
void ResolvePending(State& st) {
    for (auto& r : st.refs) {
        Object* target = ResolveTarget(st, r.where, r.value, r.slot.pick, r.slot.typeName);
        // A null target has already been reported by ResolveTarget, so only a target that the slot
        // refuses adds an error here.
        if (target && !r.slot.set(target))
            st.Error(r.where, "expected a reference to a " + r.slot.typeName + ", got " + Describe(r.value));
    }
    st.refs.clear();

    for (auto& c : st.calls) {
        Object* target = ResolveTarget(st, c.where + "/target", c.target, nullptr, "object");
        if (!target) continue;
        std::string className;
        const MethodInfo* m = FindMethod(*target, c.method, className);
        if (!m) {
            st.Error(c.where + "/method", className + " has no callable method " + Quote(c.method));
            continue;
        }
        AuthoredCall& call = (*c.list)[c.index];
        // The argument is read before target, method and invoke are assigned, so a bad one leaves
        // the call unbound. A call authored without an argument skips the check, even if its
        // method takes a parameter.
        if (c.hasArg) {
            if (!ReadFixedArg(st, c.where + "/arg", *m, className, c.arg, call.arg)) continue;
            call.hasArg = true;
        }
        call.target = Ref<Object>(target);
        call.method = c.method;
        call.invoke = m->invoke;
    }
    st.calls.clear();
}

}  // namespace engine
