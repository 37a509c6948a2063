// A short shake of the camera it sits on, set off by explosions near it. The shake moves the
// object's local position around where it rests and puts it back exactly when it ends; a
// position written by someone else meanwhile (a view change) becomes the new rest. The comfort
// setting (CameraShakeSettings) turns it off. On a phone a strong shake also buzzes once (one
// pulse per explosion, however many cameras shake); the same setting turns that off.
#pragma once

#include "engine/content/Reflect.h"
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class CameraShake : public engine::Behaviour {
public:
    /// Largest offset (world units) of a full-strength shake, as it starts.
    float amplitude = 0.3f;
    /// Seconds (real time: slow motion does not stretch it).
    float duration = 0.4f;
    /// Swings per second.
    float frequency = 22.0f;
    /// A blast of this range or more shakes at full strength; smaller ones in proportion.
    float fullRange = 3.0f;
    /// How far beyond its own range a blast is still felt (world units from the camera).
    float reach = 10.0f;
    /// A blast that shakes at least this strongly (0..1) buzzes the phone: one close to the
    /// player, seen from the camera behind it. Above 1: never.
    float vibrateAbove = 0.35f;
    /// Length of that pulse.
    int vibrateMilliseconds = 35;

    /// Shakes every enabled camera shake near the blast (one call per explosion).
    static void Explosion(const engine::Vec3& position, float range);
    /// Starts a shake of `strength` (0..1), or keeps the running one when it is stronger.
    void Shake(float strength);
    /// The strength a blast gives this shake (0 when too far or the setting is off).
    float StrengthOf(const engine::Vec3& position, float range) const;
    /// Reads the comfort setting again (after a settings window changed it).
    void ReloadSettings();
    bool IsShaking() const { return m_strength > 0; }

    void OnEnable() override;
    void OnDisable() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<CameraShake>& t) {
        t.Field("amplitude", &CameraShake::amplitude)
            .Field("duration", &CameraShake::duration)
            .Field("frequency", &CameraShake::frequency)
            .Field("fullRange", &CameraShake::fullRange)
            .Field("reach", &CameraShake::reach)
            .Field("vibrateAbove", &CameraShake::vibrateAbove)
            .Field("vibrateMilliseconds", &CameraShake::vibrateMilliseconds)
            .Method("ReloadSettings", &CameraShake::ReloadSettings);
    }

private:
    /// Takes the offset out again when the position is still the one the shake wrote.
    void Settle();

    bool m_allowed = true;
    float m_strength = 0;
    float m_elapsed = 0;
    engine::Vec3 m_rest{0, 0, 0};
    engine::Vec3 m_written{0, 0, 0};
    bool m_applied = false;
};
