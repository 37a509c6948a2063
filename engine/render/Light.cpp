/*
 * Builds the frame's lighting from the first enabled light in the scene, starting from
 * ambient-only defaults that remain when there is no engine or no light.
 */
#include "engine/core/Scene.h"
#include "engine/render/Light.h"

#include "engine/core/EnabledComponents.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/render/RenderTypes.h"

namespace engine {

Color Light::ambientColor{0.35f, 0.38f, 0.45f, 1};

DirectionalLight Light::Current() {
    DirectionalLight d;
    d.ambient = ambientColor;
    d.intensity = 0;  // no light component: ambient only
    d.shadows = false;
    Engine* e = Engine::TryGet();
    if (!e) return d;
    static EnabledComponents<Light> lights;
    for (Light* l : lights.Get(e->scene(), enabledChanges)) {
        d.direction = l->transform().forward();
        d.color = l->color;
        d.intensity = l->intensity;
        d.shadows = l->shadows;
        // Further lights are ignored, as the result holds just one direction and colour.
        break;
    }
    return d;
}

}  // namespace engine
