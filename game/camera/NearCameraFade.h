// Fades an object's meshes out as the main camera closes in on it from behind, and keeps them
// hidden while the camera is nearer still (or past it). A gate the racer has just run through
// would otherwise sweep its beam and targets across the whole view, right in front of the lens.
// Only drawing changes: colliders, transforms and activity stay as they are.
#pragma once

#include <vector>

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/render/Camera.h"
#include "engine/render/Material.h"

namespace engine {
class MeshRenderer;
}

class NearCameraFade : public engine::Behaviour {
public:
    /// Distance ahead of the camera (world units, on the ground plane along its view) below
    /// which the meshes start to fade; farther away they are drawn as authored.
    float fadeStart = 8;
    /// Distance at which they are gone; nearer, and behind the camera, they stay hidden.
    float fadeEnd = 5.5f;

    /// How much of the meshes shows for an object `ahead` units in front of the camera: 1 drawn
    /// as authored, 0 hidden. A fade range that is empty or reversed switches at fadeEnd.
    float VisibilityAt(float ahead) const;
    /// The visibility applied last (1 before the first frame).
    float visibility() const { return m_visibility; }

    static void Reflect(engine::TypeInfo<NearCameraFade>& t) {
        t.Field("fadeStart", &NearCameraFade::fadeStart).Field("fadeEnd", &NearCameraFade::fadeEnd);
    }

protected:
    void Start() override;
    void LateUpdate() override;
    /// Leaves the meshes as authored.
    void OnDisable() override;

private:
    struct Faded {
        engine::Ref<engine::MeshRenderer> renderer;
        engine::MaterialPtr authored;
        engine::MaterialPtr fading;  // a private copy, made on the first fade
        bool hidden = false;         // disabled here, so enabled again here (and only then)
    };

    void Apply(float visibility);
    engine::Camera* Viewer();

    std::vector<Faded> m_meshes;
    engine::Ref<engine::Camera> m_camera;
    bool m_cameraSought = false;
    float m_visibility = 1;
};
