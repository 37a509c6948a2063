/*
 * Combines the settings of the enabled groups found from a transform up to the root into one
 * answer, climbing afresh on each call. UiModule asks for alpha and blocking once above each root
 * canvas and accumulates them itself further down, but asks for interactability per control.
 */
#include "engine/ui/GroupAlpha.h"

#include "engine/content/Reflect.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/detail/UiKind.h"

namespace engine {

namespace {

template <class F>
void ForEachGroup(const Transform& t, F&& f) {
    for (const SceneObject* o = &t.sceneObject(); o; o = o->parentObject())
        for (const auto& comp : o->components())
            if ((detail::UiKindOf(*comp) & detail::UI_GROUP) && !comp->IsDestroying())
                if (const auto& g = detail::UiAs<GroupAlpha>(*comp); g.IsEnabled()) f(g);
}

}  // namespace

float GroupAlpha::EffectiveAlpha(const Transform& t) {
    // Two nested groups at 0.5 give 0.25; with no enabled group the result stays 1.
    float a = 1.0f;
    ForEachGroup(t, [&](const GroupAlpha& g) { a *= g.alpha; });
    return a;
}

bool GroupAlpha::BlocksPointer(const Transform& t) {
    bool all = true;
    ForEachGroup(t, [&](const GroupAlpha& g) { all = all && g.blocksPointer; });
    return all;
}

bool GroupAlpha::Interactable(const Transform& t) {
    // One enabled group that is not interactable, at any height, makes this false.
    bool all = true;
    ForEachGroup(t, [&](const GroupAlpha& g) { all = all && g.interactable; });
    return all;
}

void GroupAlpha::Reflect(TypeInfo<GroupAlpha>& t) {
    t.Method("SetEnabled", &Behaviour::SetEnabled)
        .Field("alpha", &GroupAlpha::alpha)
        .Field("blocksPointer", &GroupAlpha::blocksPointer)
        .Field("interactable", &GroupAlpha::interactable);
}

GR_REGISTER_COMPONENT(GroupAlpha);

}  // namespace engine
