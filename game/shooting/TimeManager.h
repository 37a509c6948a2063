// Owns the engine's time scale. Other code names a target (normal or slowed); every frame the
// scale eases towards it, and while it changes the fixed physics step is kept proportional to
// it, so physics runs as many steps per real second at any scale.
//
// The player feels the slowing: while the scale is eased down every sound plays lower
// (`slowPitch` at the slowed scale, in proportion between), and `slowMotion()` tells the
// interface how far it is slowed; both are back to normal once the scale is.
//
// A hit-stop holds game time nearly still for a few frames (a stun landing) and then goes on at
// the scale it had. It counts frames, not seconds, so a run with a fixed frame time is the same
// run every time.
#pragma once

#include "game/common/SceneSingleton.h"

namespace engine {
template <class T>
class TypeInfo;
}

class TimeManager : public SceneSingleton<TimeManager> {
public:
    /// Fixed physics step at time scale 1; must be greater than 0.
    float fixedDeltaTime = 0;
    /// Approach rate, scale units per second of game time.
    float timeScaleChangeSpeed = 4;
    float expectedScale = 1;
    float normalScale = 1;
    float slowDownScale = 0.2f;
    /// Playback rate of the sound at slowDownScale (1: no change).
    float slowPitch = 0.7f;
    /// Frames a hit-stop lasts, and the time scale meanwhile (above 0: physics still steps).
    int hitStopFrames = 4;
    float hitStopScale = 0.05f;

    void SetNormalScale();
    void SlowDownScale();
    /// Starts a hit-stop of hitStopFrames frames; one already running is not lengthened.
    void HitStop();

    /// 0 at the normal scale, 1 at the slowed one (a hit-stop does not count).
    float slowMotion() const;
    bool inHitStop() const { return m_hitStopLeft > 0 || m_stopped; }

    static void Reflect(engine::TypeInfo<TimeManager>& t);

protected:
    void Update() override;
    void OnDisable() override;

private:
    void Apply(float scale);
    void ApplyPitch();

    int m_hitStopLeft = 0;
    bool m_stopped = false;    // the hit-stop's scale is in force
    float m_resumeScale = 1;   // the scale a hit-stop returns to
};
