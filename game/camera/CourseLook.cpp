/*
 * Enabling copies the current values of the main camera, one light and the shared ambient colour
 * into m_saved before overwriting them; disabling writes the copies back to those same objects. A
 * camera or light that was not found, or is gone by then, is passed over. If two looks overlap,
 * the later one saves the earlier one's values, so they must be disabled in reverse order.
 */
#include "game/camera/CourseLook.h"

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"

GR_REGISTER_COMPONENT(CourseLook);

void CourseLook::OnEnable() {
    if (engine::Camera* c = engine::Camera::main()) {
        m_camera = engine::Ref<engine::Camera>(c);
        m_saved.clear = c->clearColor;
        m_saved.sky = c->skyColor;
        m_saved.skyAngle = c->skyAngle;
        m_saved.skyGradient = c->skyGradient;
        m_saved.fogStart = c->fogStart;
        m_saved.fogEnd = c->fogEnd;
        c->clearColor = horizonColor;
        c->skyColor = skyColor;
        c->skyGradient = true;
        c->skyAngle = skyAngle;
        c->fogStart = fogStart;
        c->fogEnd = fogEnd;
    }
    engine::Light* light = nullptr;
    // Takes the first active light outside this object's own hierarchy, so lights the level brings
    // along keep their settings.
    if (engine::Engine* e = engine::Engine::TryGet())
        for (engine::Light* l : e->scene().FindObjectsOfType<engine::Light>())
            if (l->isActiveAndEnabled() && !l->transform().IsChildOf(transform())) {
                light = l;
                break;
            }
    if (light) {
        m_light = engine::Ref<engine::Light>(light);
        m_saved.light = light->color;
        m_saved.intensity = light->intensity;
        m_saved.rotation = light->transform().rotation();
        light->color = lightColor;
        light->intensity = lightIntensity;
        light->transform().SetRotation(engine::Euler(lightRotation));
    }
    m_saved.ambient = engine::Light::ambientColor;
    // Ambient light is a static with no reference to test, so this flag records that a saved copy
    // exists.
    m_ambientSaved = true;
    engine::Light::ambientColor = ambientColor;
}

void CourseLook::OnDisable() {
    if (engine::Camera* c = m_camera.get()) {
        c->clearColor = m_saved.clear;
        c->skyColor = m_saved.sky;
        c->skyAngle = m_saved.skyAngle;
        c->skyGradient = m_saved.skyGradient;
        c->fogStart = m_saved.fogStart;
        c->fogEnd = m_saved.fogEnd;
    }
    if (engine::Light* l = m_light.get()) {
        l->color = m_saved.light;
        l->intensity = m_saved.intensity;
        l->transform().SetRotation(m_saved.rotation);
    }
    if (m_ambientSaved) engine::Light::ambientColor = m_saved.ambient;
    m_ambientSaved = false;
    // Dropping the references makes a repeated disable harmless: old values are not written over
    // later changes.
    m_camera = {};
    m_light = {};
}
