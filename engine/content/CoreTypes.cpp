// The core's own classes as content sees them: the transform (its pose is written as object
// fields, so it lists none), objects' SetActive and behaviours' SetEnabled for event lists.
#include "engine/content/Reflect.h"

namespace engine {

namespace {

template <class T, class F>
bool RegisterCallable(const char* name, F reflect) {
    ContentRegistry::Add(name, typeid(T), [n = std::string(name), reflect] {
        auto info = std::make_unique<TypeInfo<T>>(n);
        info->create = nullptr;  // not a component content can add
        reflect(*info);
        return std::unique_ptr<ClassInfo>(std::move(info));
    });
    return true;
}

[[maybe_unused]] const bool objectRegistered = RegisterCallable<SceneObject>(
    "SceneObject", [](TypeInfo<SceneObject>& t) { t.Method("SetActive", &SceneObject::SetActive); });
[[maybe_unused]] const bool behaviourRegistered = RegisterCallable<Behaviour>(
    "Behaviour", [](TypeInfo<Behaviour>& t) { t.Method("SetEnabled", &Behaviour::SetEnabled); });

}  // namespace

}  // namespace engine

GR_REGISTER_COMPONENT_AS(engine::Transform, "Transform");
