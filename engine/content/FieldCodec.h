// How a field of a given C++ type is read from content JSON and copied by Instantiate.
//
// A codec is a specialisation of `engine::FieldCodec<T>` with
//     static bool Read(const nlohmann::json& value, T& out, ReadContext& ctx);
// and optionally
//     static void Copy(const T& src, T& dst, CloneContext& ctx);
// (without Copy, Instantiate copies by assignment). Read reports problems through ctx
// (ctx.Expected(value, "a number")) and returns false; the field then keeps its code default.
//
// Other engine areas add their own field types by declaring a specialisation in one of their
// headers (seen wherever a component with such a field is reflected) and defining Read in
// their .cpp, where the full <nlohmann/json.hpp> may be included:
//
//     // engine/anim/ClipCodec.h
//     template <> struct engine::FieldCodec<ClipCurve> {
//         static bool Read(const nlohmann::json& v, ClipCurve& out, engine::ReadContext& ctx);
//     };
//
// Shared assets (std::shared_ptr<T>: materials, meshes, clips) need no codec of their own: the
// generic one resolves `{"asset": "materials/x.json"}` and built-in keys such as `{"mesh": "cube"}`
// through the loaders registered with AssetDatabase (see AssetDatabase.h).
#pragma once

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/EventList.h"
#include "engine/core/Object.h"
#include "engine/core/SceneObject.h"
#include "engine/math/Math.h"

namespace engine {

class Curve;
struct LayerMask;
class ReadContext;
class CloneContext;

template <class T>
struct FieldCodec;  // specialised per field type; see above

/// One reflected field of a component or record; `obj` points to the class that declares it.
struct FieldInfo {
    std::string name;
    std::function<bool(const nlohmann::json&, void* obj, ReadContext&)> read;
    std::function<void(const void* src, void* dst, CloneContext&)> copy;
};

struct FieldTable {
    std::vector<FieldInfo> fields;
    const FieldInfo* Find(std::string_view name) const {
        for (auto& f : fields)
            if (f.name == name) return &f;
        return nullptr;
    }
};

/// A deferred reference: ids may name objects further down the file, so references are
/// resolved once the whole file is built.
struct RefSlot {
    std::string typeName;                             // for messages: "a reference to a Weapon"
    std::function<Object*(SceneObject&)> pick;        // the target on an object when no component is named
    std::function<bool(Object*)> set;                 // false if the target has the wrong type
};

/// Names of an enum's values, registered with GR_REGISTER_ENUM.
struct EnumEntry {
    std::string name;
    int64_t value;
};
void RegisterEnumNames(std::type_index type, std::string typeName, std::vector<EnumEntry> entries);
/// nullptr when the enum has no registered names.
const std::vector<EnumEntry>* FindEnumNames(std::type_index type);
const std::string& EnumTypeName(std::type_index type);

template <class E>
bool RegisterEnum(const char* typeName, std::initializer_list<std::pair<const char*, E>> values) {
    std::vector<EnumEntry> entries;
    for (auto& [n, v] : values) entries.push_back({n, static_cast<int64_t>(v)});
    RegisterEnumNames(typeid(E), typeName, std::move(entries));
    return true;
}
/// The registered name of an enum value ("" when unknown).
std::string_view EnumName(std::type_index type, int64_t value);
template <class E>
std::string_view EnumName(E value) {
    return EnumName(typeid(E), static_cast<int64_t>(value));
}

/// The state of one file being read: errors (with file and JSON position), deferred references,
/// and access to the asset database. Codecs only use its public functions.
class ReadContext {
public:
    struct State;
    explicit ReadContext(State& state) : m_state(state) {}

    /// Pushes a JSON pointer token for the scope's lifetime.
    class Scope {
    public:
        Scope(ReadContext& ctx, std::string_view token);
        Scope(ReadContext& ctx, size_t index) : Scope(ctx, std::to_string(index)) {}
        ~Scope();
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

    private:
        ReadContext& m_ctx;
    };
    Scope Enter(std::string_view token) { return Scope(*this, token); }
    Scope Enter(size_t index) { return Scope(*this, index); }

    /// "<file>: <pointer>: expected <what>, got <value>".
    void Expected(const nlohmann::json& value, std::string_view what);
    /// "<file>: <pointer>: <message>".
    void Fail(std::string_view message);
    const std::string& file() const;
    std::string pointer() const;
    bool failed() const;

    // Building blocks for codecs (each reports its own error).
    bool ReadBool(const nlohmann::json& v, bool& out);
    bool ReadInteger(const nlohmann::json& v, int64_t& out, int64_t min, int64_t max);
    bool ReadNumber(const nlohmann::json& v, double& out);
    bool ReadString(const nlohmann::json& v, std::string& out);
    /// Reads exactly `count` numbers, or between minCount and count when minCount < count.
    bool ReadFloats(const nlohmann::json& v, float* out, size_t minCount, size_t count, std::string_view what);
    bool IsNull(const nlohmann::json& v) const;
    /// True (with the size) for an array; otherwise reports "expected <what>".
    bool ExpectArray(const nlohmann::json& v, size_t& size, std::string_view what = "an array");
    const nlohmann::json& Element(const nlohmann::json& array, size_t index) const;
    /// A name (or, for flag enums, a list of names OR-ed together).
    bool ReadEnum(const nlohmann::json& v, std::type_index type, int64_t& out);
    /// An object whose keys are fields of the table; unknown keys are errors.
    bool ReadFields(const nlohmann::json& v, const FieldTable& table, void* obj, std::string_view typeName);
    /// {"ref": id[, "component": T]} or {"asset": "templates/x.json"[, "component": T]}, or null.
    bool ReadReference(const nlohmann::json& v, RefSlot slot);
    /// [{"target": ref, "method": "Name"[, "arg": value]}, ...]
    bool ReadEvents(const nlohmann::json& v, std::vector<AuthoredCall>& out);
    /// {"asset": "<folder>/x.json"} or a built-in key registered for the type ({"mesh": "cube"}).
    std::shared_ptr<void> ReadAsset(const nlohmann::json& v, std::type_index type);

    template <class T>
    bool Read(const nlohmann::json& v, T& out) {
        return FieldCodec<T>::Read(v, out, *this);
    }

    State& state() { return m_state; }

private:
    State& m_state;
};

/// What Instantiate knows while copying: the map from template objects to their copies.
class CloneContext {
public:
    virtual ~CloneContext() = default;
    /// The copy of `src` when it lies in the copied tree, otherwise `src` itself.
    virtual Object* Map(Object* src) const = 0;
};

template <class T>
concept HasCodecCopy = requires(const T& s, T& d, CloneContext& c) { FieldCodec<T>::Copy(s, d, c); };

template <class T>
void CopyField(const T& src, T& dst, CloneContext& ctx) {
    if constexpr (HasCodecCopy<T>)
        FieldCodec<T>::Copy(src, dst, ctx);
    else
        dst = src;
}

// ---- Built-in codecs ---------------------------------------------------------------------

template <>
struct FieldCodec<bool> {
    static bool Read(const nlohmann::json& v, bool& out, ReadContext& ctx) { return ctx.ReadBool(v, out); }
};

template <class T>
    requires(std::is_integral_v<T> && !std::is_same_v<T, bool>)
struct FieldCodec<T> {
    static bool Read(const nlohmann::json& v, T& out, ReadContext& ctx) {
        int64_t value = 0;
        constexpr int64_t lo = std::is_signed_v<T> ? static_cast<int64_t>(std::numeric_limits<T>::min()) : 0;
        constexpr int64_t hi = sizeof(T) >= sizeof(int64_t) ? std::numeric_limits<int64_t>::max()
                                                              : static_cast<int64_t>(std::numeric_limits<T>::max());
        if (!ctx.ReadInteger(v, value, lo, hi)) return false;
        out = static_cast<T>(value);
        return true;
    }
};

template <class T>
    requires std::is_floating_point_v<T>
struct FieldCodec<T> {
    static bool Read(const nlohmann::json& v, T& out, ReadContext& ctx) {
        double value = 0;
        if (!ctx.ReadNumber(v, value)) return false;
        out = static_cast<T>(value);
        return true;
    }
};

template <>
struct FieldCodec<std::string> {
    static bool Read(const nlohmann::json& v, std::string& out, ReadContext& ctx) { return ctx.ReadString(v, out); }
};

template <>
struct FieldCodec<Vec2> {
    static bool Read(const nlohmann::json& v, Vec2& out, ReadContext& ctx);
};
template <>
struct FieldCodec<Vec3> {
    static bool Read(const nlohmann::json& v, Vec3& out, ReadContext& ctx);
};
template <>
struct FieldCodec<Vec4> {
    static bool Read(const nlohmann::json& v, Vec4& out, ReadContext& ctx);
};
/// Authored as Euler degrees [x, y, z] (the engine's order).
template <>
struct FieldCodec<Quat> {
    static bool Read(const nlohmann::json& v, Quat& out, ReadContext& ctx);
};
/// [r, g, b] or [r, g, b, a], components 0..1.
template <>
struct FieldCodec<Color> {
    static bool Read(const nlohmann::json& v, Color& out, ReadContext& ctx);
};
/// A list of layer names (or the raw bit value as a number).
template <>
struct FieldCodec<LayerMask> {
    static bool Read(const nlohmann::json& v, LayerMask& out, ReadContext& ctx);
};
/// {"curve": "easeInOut"} or {"curve": [[t, v, inTangent, outTangent], ...]}.
template <>
struct FieldCodec<Curve> {
    static bool Read(const nlohmann::json& v, Curve& out, ReadContext& ctx);
};

/// Enums by name (GR_REGISTER_ENUM); a list of names ORs flag values together.
template <class E>
    requires std::is_enum_v<E>
struct FieldCodec<E> {
    static bool Read(const nlohmann::json& v, E& out, ReadContext& ctx) {
        int64_t value = 0;
        if (!ctx.ReadEnum(v, typeid(E), value)) return false;
        out = static_cast<E>(value);
        return true;
    }
};

template <class T>
struct FieldCodec<std::vector<T>> {
    static bool Read(const nlohmann::json& v, std::vector<T>& out, ReadContext& ctx) {
        size_t n = 0;
        if (!ctx.ExpectArray(v, n)) return false;
        out.clear();
        out.resize(n);  // sized once: deferred references point into the elements
        bool ok = true;
        for (size_t i = 0; i < n; ++i) {
            auto scope = ctx.Enter(i);
            if constexpr (std::is_same_v<T, bool>) {
                bool b = false;
                ok = FieldCodec<bool>::Read(ctx.Element(v, i), b, ctx) && ok;
                out[i] = b;
            } else {
                ok = FieldCodec<T>::Read(ctx.Element(v, i), out[i], ctx) && ok;
            }
        }
        return ok;
    }
    static void Copy(const std::vector<T>& src, std::vector<T>& dst, CloneContext& ctx) {
        if constexpr (std::is_same_v<T, bool> || !HasCodecCopy<T>) {
            dst = src;
        } else {
            dst.clear();
            dst.resize(src.size());
            for (size_t i = 0; i < src.size(); ++i) FieldCodec<T>::Copy(src[i], dst[i], ctx);
        }
    }
};

/// The display name of a reflected class for messages ("Weapon"; "object" for SceneObject).
std::string ReflectedTypeName(std::type_index type);

/// References to objects and components: {"ref": id[, "component": "Type"]} within the file,
/// {"asset": "templates/x.json"[, "component": "Type"]} for a template's root, null for none.
/// Without "component", a Ref<SceneObject> takes the object, a Ref<Transform> its transform and
/// a Ref<SomeComponent> the object's first component of that type.
template <class T>
struct FieldCodec<Ref<T>> {
    static_assert(std::is_base_of_v<Object, T>, "Ref fields point to objects or components");
    static bool Read(const nlohmann::json& v, Ref<T>& out, ReadContext& ctx) {
        RefSlot slot;
        slot.typeName = ReflectedTypeName(typeid(T));
        slot.pick = [](SceneObject& o) -> Object* {
            if constexpr (std::is_base_of_v<T, SceneObject>)
                return &o;
            else if constexpr (std::is_base_of_v<Transform, T>)
                return dynamic_cast<T*>(&o.transform());
            else
                return o.GetComponent<T>();
        };
        slot.set = [&out](Object* target) {
            T* t = dynamic_cast<T*>(target);
            if (!t) return false;
            out = Ref<T>(t);
            return true;
        };
        return ctx.ReadReference(v, std::move(slot));
    }
    static void Copy(const Ref<T>& src, Ref<T>& dst, CloneContext& ctx) {
        dst = Ref<T>(dynamic_cast<T*>(ctx.Map(src.get())));
    }
};

/// Authored calls; code listeners are never copied (a copy starts without them).
template <class... Args>
struct FieldCodec<EventList<Args...>> {
    static bool Read(const nlohmann::json& v, EventList<Args...>& out, ReadContext& ctx) {
        return ctx.ReadEvents(v, out.authored);
    }
    static void Copy(const EventList<Args...>& src, EventList<Args...>& dst, CloneContext& ctx) {
        dst.authored = src.authored;
        for (auto& call : dst.authored) {
            call.target = Ref<Object>(ctx.Map(call.target.get()));
            if (auto* ref = std::get_if<Ref<Object>>(&call.arg)) *ref = Ref<Object>(ctx.Map(ref->get()));
        }
    }
};

/// Shared assets, resolved through the loaders registered with AssetDatabase.
template <class T>
struct FieldCodec<std::shared_ptr<T>> {
    static bool Read(const nlohmann::json& v, std::shared_ptr<T>& out, ReadContext& ctx) {
        if (ctx.IsNull(v)) {
            out.reset();
            return true;
        }
        std::shared_ptr<void> asset = ctx.ReadAsset(v, typeid(T));
        if (!asset) return false;
        out = std::static_pointer_cast<T>(asset);
        return true;
    }
};

}  // namespace engine
