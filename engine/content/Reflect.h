// Field reflection: what content may set on a component and which methods it may call.
//
// A component lists its designer-set public fields and callable methods:
//
//     class Bomb : public engine::Behaviour {
//     public:
//         float range = 0;
//         EffectType effectType = EffectType::Explosion;
//         void Explode();
//         static void Reflect(engine::TypeInfo<Bomb>& t) {
//             t.Base<Prop>()                          // a registered base's fields and methods
//              .Field("range", &Bomb::range).Field("effectType", &Bomb::effectType)
//              .Method("Explode", &Bomb::Explode);
//         }
//     };
//
// and registers itself once, in its .cpp, at namespace scope:
//
//     GR_REGISTER_COMPONENT(Bomb);                                  // content name "Bomb"
//     GR_REGISTER_COMPONENT_AS(Tovra::TovraWindow, "TovraWindow");  // names with :: or templates
//
// Enums are read by name; register the names once at namespace scope (header or .cpp):
//
//     GR_REGISTER_ENUM(EffectType, {{"Explosion", EffectType::Explosion}, {"Sparks", EffectType::Sparks}});
//
// Plain records authored as JSON objects give themselves a Reflect over a RecordInfo:
//
//     struct Limit { float min = 0, max = 1;
//         static void Reflect(engine::RecordInfo<Limit>& r) { r.Field("min", &Limit::min).Field("max", &Limit::max); } };
//
// Field types: bool, integers, float/double, std::string, Vec2/3/4, Quat (Euler degrees), Color,
// enums, LayerMask, Ref<SceneObject>, Ref<Transform>, Ref<AnyComponent>, Curve, EventList<...>,
// std::shared_ptr<Asset>, std::vector of any of these, and records. More through FieldCodec.h.
//
// Callable methods take no parameter or one of: bool, an integer or enum, float, std::string
// (by value or const&), or a pointer to an object or component. The return value is ignored.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeindex>
#include <vector>

#include "engine/content/FieldCodec.h"
#include "engine/core/Component.h"
#include "engine/core/EventList.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

/// The kind of fixed argument an authored call may give a method.
enum class ArgKind { None, Bool, Int, Float, String, Object };

struct MethodInfo {
    std::string name;
    ArgKind arg = ArgKind::None;
    std::string argTypeName;                        // for ArgKind::Object, in messages
    std::function<Object*(SceneObject&)> pickArg;   // a referenced object -> the parameter's target
    std::function<bool(Object*)> acceptsArg;        // the parameter type matches
    std::function<void(Object&, const EventArg&)> invoke;
};

/// What the registry knows about one class.
class ClassInfo {
public:
    explicit ClassInfo(std::string className, std::type_index t) : name(std::move(className)), type(t) {}
    virtual ~ClassInfo() = default;

    std::string name;
    std::type_index type;
    FieldTable fields;
    std::vector<MethodInfo> methods;
    std::function<bool(const Object*)> is;                  // an instance of this class or a derived one
    std::function<void*(Object*)> self;                     // the pointer fields are read through
    std::function<std::unique_ptr<Component>()> create;     // empty for abstract and non-component classes
    std::function<Transform*(SceneObject&)> useAsTransform; // set for classes derived from Transform

    const MethodInfo* FindMethod(std::string_view methodName) const {
        for (auto& m : methods)
            if (m.name == methodName) return &m;
        return nullptr;
    }
    bool IsTransform() const { return static_cast<bool>(useAsTransform); }
};

namespace detail {

template <class P>
constexpr ArgKind ArgKindOf() {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) return ArgKind::Bool;
    else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) return ArgKind::Int;
    else if constexpr (std::is_floating_point_v<D>) return ArgKind::Float;
    else if constexpr (std::is_same_v<D, std::string> || std::is_same_v<D, std::string_view>) return ArgKind::String;
    else if constexpr (std::is_pointer_v<D> && std::is_base_of_v<Object, std::remove_cv_t<std::remove_pointer_t<D>>>)
        return ArgKind::Object;
    else static_assert(sizeof(D) == 0, "callable methods take bool, int, enum, float, string or an object pointer");
}

/// The event argument converted to the parameter type (numbers convert between each other).
template <class P>
std::remove_cvref_t<P> ArgAs(const EventArg& a) {
    using D = std::remove_cvref_t<P>;
    if constexpr (std::is_same_v<D, bool>) {
        if (auto* b = std::get_if<bool>(&a)) return *b;
        if (auto* i = std::get_if<int>(&a)) return *i != 0;
        if (auto* f = std::get_if<float>(&a)) return *f != 0;
        return false;
    } else if constexpr (std::is_integral_v<D> || std::is_enum_v<D>) {
        if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
        if (auto* f = std::get_if<float>(&a)) return static_cast<D>(static_cast<int>(*f));
        if (auto* b = std::get_if<bool>(&a)) return static_cast<D>(*b ? 1 : 0);
        return D{};
    } else if constexpr (std::is_floating_point_v<D>) {
        if (auto* f = std::get_if<float>(&a)) return static_cast<D>(*f);
        if (auto* i = std::get_if<int>(&a)) return static_cast<D>(*i);
        if (auto* b = std::get_if<bool>(&a)) return static_cast<D>(*b ? 1 : 0);
        return D{};
    } else if constexpr (std::is_same_v<D, std::string>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;
        return {};
    } else if constexpr (std::is_same_v<D, std::string_view>) {
        if (auto* s = std::get_if<std::string>(&a)) return *s;  // the variant outlives the call
        return {};
    } else {
        using Target = std::remove_cv_t<std::remove_pointer_t<D>>;
        if (auto* r = std::get_if<Ref<Object>>(&a)) return dynamic_cast<Target*>(r->get());
        return nullptr;
    }
}

template <class P>
void DescribeArg(MethodInfo& m) {
    m.arg = ArgKindOf<P>();
    if constexpr (ArgKindOf<P>() == ArgKind::Object) {
        using Target = std::remove_cv_t<std::remove_pointer_t<std::remove_cvref_t<P>>>;
        m.argTypeName = ReflectedTypeName(typeid(Target));
        m.pickArg = [](SceneObject& o) -> Object* {
            if constexpr (std::is_base_of_v<Target, SceneObject>) return &o;
            else if constexpr (std::is_base_of_v<Transform, Target>) return dynamic_cast<Target*>(&o.transform());
            else return o.GetComponent<Target>();
        };
        m.acceptsArg = [](Object* o) { return dynamic_cast<Target*>(o) != nullptr; };
    }
}

template <class T, class F>
FieldInfo MakeField(std::string name, F T::*member) {
    FieldInfo f;
    f.name = std::move(name);
    f.read = [member](const nlohmann::json& v, void* obj, ReadContext& ctx) {
        return FieldCodec<F>::Read(v, static_cast<T*>(obj)->*member, ctx);
    };
    f.copy = [member](const void* src, void* dst, CloneContext& ctx) {
        CopyField<F>(static_cast<const T*>(src)->*member, static_cast<T*>(dst)->*member, ctx);
    };
    return f;
}

}  // namespace detail

template <class T>
class TypeInfo;

template <class T>
concept HasTypeReflect = requires(TypeInfo<T>& t) { T::Reflect(t); };

/// The reflection of class T, filled by T::Reflect.
template <class T>
class TypeInfo : public ClassInfo {
public:
    explicit TypeInfo(std::string className) : ClassInfo(std::move(className), typeid(T)) {
        is = [](const Object* o) { return dynamic_cast<const T*>(o) != nullptr; };
        self = [](Object* o) -> void* { return dynamic_cast<T*>(o); };
        if constexpr (std::is_base_of_v<Component, T> && !std::is_abstract_v<T> &&
                      std::is_default_constructible_v<T>)
            create = [] {
                auto made = std::make_unique<T>();
                NoteMessagesOf(*made);
                return std::unique_ptr<Component>(std::move(made));
            };
        if constexpr (std::is_base_of_v<Transform, T> && !std::is_same_v<Transform, T> && !std::is_abstract_v<T>)
            useAsTransform = [](SceneObject& o) -> Transform* { return o.UseTransform<T>(); };
    }

    template <class C, class F>
    TypeInfo& Field(std::string fieldName, F C::*member) {
        static_assert(std::is_base_of_v<C, T>);
        fields.fields.push_back(Adapt<C>(detail::MakeField<C, F>(std::move(fieldName), member)));
        return *this;
    }

    template <class C, class R, class... P>
    TypeInfo& Method(std::string methodName, R (C::*fn)(P...)) {
        return AddMethod<C, P...>(std::move(methodName), [fn](C& self, auto&&... a) { (self.*fn)(a...); });
    }
    template <class C, class R, class... P>
    TypeInfo& Method(std::string methodName, R (C::*fn)(P...) const) {
        return AddMethod<C, P...>(std::move(methodName), [fn](C& self, auto&&... a) { (self.*fn)(a...); });
    }

    /// Includes the fields and methods B's own Reflect lists.
    template <class B>
    TypeInfo& Base() {
        static_assert(std::is_base_of_v<B, T> && !std::is_same_v<B, T>);
        if constexpr (HasTypeReflect<B>) {
            TypeInfo<B> base("");
            B::Reflect(base);
            for (auto& f : base.fields.fields) fields.fields.push_back(Adapt<B>(f));
            for (auto& m : base.methods) methods.push_back(m);  // B's invoke casts to B itself
        }
        return *this;
    }

private:
    // Field functions of class C receive a C*; this class hands them a T*.
    template <class C>
    static FieldInfo Adapt(FieldInfo f) {
        if constexpr (std::is_same_v<C, T>) {
            return f;
        } else {
            FieldInfo out;
            out.name = f.name;
            out.read = [r = f.read](const nlohmann::json& v, void* obj, ReadContext& ctx) {
                return r(v, static_cast<C*>(static_cast<T*>(obj)), ctx);
            };
            out.copy = [c = f.copy](const void* src, void* dst, CloneContext& ctx) {
                c(static_cast<const C*>(static_cast<const T*>(src)), static_cast<C*>(static_cast<T*>(dst)), ctx);
            };
            return out;
        }
    }

    template <class C, class... P, class Call>
    TypeInfo& AddMethod(std::string methodName, Call call) {
        static_assert(sizeof...(P) <= 1, "callable methods take at most one parameter");
        static_assert(std::is_base_of_v<C, T>);
        MethodInfo m;
        m.name = std::move(methodName);
        if constexpr (sizeof...(P) == 1) {
            (detail::DescribeArg<P>(m), ...);
            m.invoke = [call](Object& target, const EventArg& a) {
                if (auto* self = dynamic_cast<C*>(&target)) call(*self, detail::ArgAs<P>(a)...);
            };
        } else {
            m.invoke = [call](Object& target, const EventArg&) {
                if (auto* self = dynamic_cast<C*>(&target)) call(*self);
            };
        }
        methods.push_back(std::move(m));
        return *this;
    }
};

/// The reflection of a plain record (a struct authored as a JSON object).
template <class R>
class RecordInfo {
public:
    FieldTable table;

    template <class F>
    RecordInfo& Field(std::string fieldName, F R::*member) {
        table.fields.push_back(detail::MakeField<R, F>(std::move(fieldName), member));
        return *this;
    }

    static const RecordInfo& Get() {
        static const RecordInfo info = [] {
            RecordInfo r;
            R::Reflect(r);
            return r;
        }();
        return info;
    }
};

template <class R>
concept ReflectedRecord = !std::is_base_of_v<Object, R> && requires(RecordInfo<R>& r) { R::Reflect(r); };

template <ReflectedRecord R>
struct FieldCodec<R> {
    static bool Read(const nlohmann::json& v, R& out, ReadContext& ctx) {
        return ctx.ReadFields(v, RecordInfo<R>::Get().table, &out, "record");
    }
    static void Copy(const R& src, R& dst, CloneContext& ctx) {
        dst = src;  // unreflected members as well
        for (auto& f : RecordInfo<R>::Get().table.fields) f.copy(&src, &dst, ctx);
    }
};

/// The registry of reflected classes, filled by the registration macros at start-up.
class ContentRegistry {
public:
    using Builder = std::function<std::unique_ptr<ClassInfo>()>;
    static void Add(std::string name, std::type_index type, Builder build);
    /// By content name ("Weapon"); nullptr when unknown.
    static const ClassInfo* Find(std::string_view name);
    static const ClassInfo* Find(std::type_index type);
    /// Every registered class (built on first use).
    static std::vector<const ClassInfo*> All();
};

template <class T>
bool RegisterComponent(const char* name) {
    static_assert(std::is_base_of_v<Component, T>, "GR_REGISTER_COMPONENT takes a component class");
    ContentRegistry::Add(name, typeid(T), [n = std::string(name)] {
        auto info = std::make_unique<TypeInfo<T>>(n);
        if constexpr (HasTypeReflect<T>) T::Reflect(*info);
        return std::unique_ptr<ClassInfo>(std::move(info));
    });
    return true;
}

/// As RegisterComponent, with the fields listed by `reflect(TypeInfo<T>&)` instead of a static
/// T::Reflect: for engine components whose headers should not include the content loader.
template <class T, class F>
bool RegisterComponent(const char* name, F reflect) {
    static_assert(std::is_base_of_v<Component, T>, "RegisterComponent takes a component class");
    ContentRegistry::Add(name, typeid(T), [n = std::string(name), reflect] {
        auto info = std::make_unique<TypeInfo<T>>(n);
        reflect(*info);
        return std::unique_ptr<ClassInfo>(std::move(info));
    });
    return true;
}

}  // namespace engine

#define GR_CONTENT_CONCAT_(a, b) a##b
#define GR_CONTENT_CONCAT(a, b) GR_CONTENT_CONCAT_(a, b)

/// Registers component class T under its class name (write it at namespace scope in T's .cpp).
#define GR_REGISTER_COMPONENT(T) GR_REGISTER_COMPONENT_AS(T, #T)
/// Registers component class T under an explicit content name.
#define GR_REGISTER_COMPONENT_AS(T, NAME)                                                         \
    [[maybe_unused]] static const bool GR_CONTENT_CONCAT(grRegisteredComponent_, __COUNTER__) = \
        ::engine::RegisterComponent<T>(NAME)
/// Registers the content names of enum E: GR_REGISTER_ENUM(E, {{"A", E::A}, {"B", E::B}}).
/// At namespace scope, in a header or a .cpp; registering the same enum twice is harmless.
#define GR_REGISTER_ENUM(E, ...)                                                             \
    [[maybe_unused]] static const bool GR_CONTENT_CONCAT(grRegisteredEnum_, __COUNTER__) = \
        ::engine::RegisterEnum<E>(#E, __VA_ARGS__)
