// A level's look: the sky, fog and light it is raced under. While enabled it sets the main
// camera's horizon and sky colours, sky angle and fog range, and the scene light's colour,
// intensity and direction and the ambient light; when disabled (the level goes away) it puts
// back what was there before, so a level without a look is seen as the game scene authors it.
// It does nothing per frame.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Math.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

class CourseLook : public engine::Behaviour {
public:
    unsigned FrameMessages() const override { return 0; }

    /// The camera's clear colour: the horizon the sky rises from and the fog fades into.
    engine::Color horizonColor{0.78f, 0.91f, 1, 1};
    /// The sky's colour at skyAngle degrees above the horizon.
    engine::Color skyColor{0.16f, 0.47f, 0.98f, 1};
    float skyAngle = 16;
    /// Distances from the camera (m) between which surfaces fade into the horizon colour.
    float fogStart = 40;
    float fogEnd = 115;
    engine::Color lightColor{1, 0.96f, 0.9f, 1};
    float lightIntensity = 1.1f;
    /// Euler angles (degrees) of the light's direction.
    engine::Vec3 lightRotation{50, -30, 0};
    engine::Color ambientColor{0.35f, 0.38f, 0.45f, 1};

    static void Reflect(engine::TypeInfo<CourseLook>& t) {
        t.Field("horizonColor", &CourseLook::horizonColor)
            .Field("skyColor", &CourseLook::skyColor)
            .Field("skyAngle", &CourseLook::skyAngle)
            .Field("fogStart", &CourseLook::fogStart)
            .Field("fogEnd", &CourseLook::fogEnd)
            .Field("lightColor", &CourseLook::lightColor)
            .Field("lightIntensity", &CourseLook::lightIntensity)
            .Field("lightRotation", &CourseLook::lightRotation)
            .Field("ambientColor", &CourseLook::ambientColor);
    }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    struct Saved {
        engine::Color clear, sky, light, ambient;
        float skyAngle = 0, fogStart = 0, fogEnd = 0, intensity = 0;
        bool skyGradient = false;
        engine::Quat rotation;
    };
    engine::Ref<engine::Camera> m_camera;
    engine::Ref<engine::Light> m_light;
    Saved m_saved;
    bool m_ambientSaved = false;
};
