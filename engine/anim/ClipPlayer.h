// The simple clip player: plays one default clip on the object's descendants, with no
// parameters or states. It advances in its own LateUpdate on game time × `speed`; a single
// (non-looping) clip stops on its last pose. The clip's targets are found by name when it starts
// and again only after objects were added, moved or destroyed anywhere (renaming an object while
// its clip plays does not move the clip to another target).
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/anim/AnimationClip.h"
#include "engine/content/Reflect.h"
#include "engine/core/Component.h"

namespace engine {

class ClipPlayer : public Behaviour {
public:
    std::shared_ptr<AnimationClip> clip;
    /// Starts the clip each time the player becomes enabled.
    bool playAutomatically = true;
    float speed = 1;

    /// Starts the default clip from its beginning (also when it is playing) and shows its first
    /// pose at once. Does nothing without a clip.
    void Play();
    /// Stops where it is; the pose stays.
    void Stop();
    bool isPlaying() const { return m_playing; }
    /// Seconds played since the last Play().
    float time() const { return m_time; }

    static void Reflect(TypeInfo<ClipPlayer>& t) {
        t.Field("clip", &ClipPlayer::clip)
            .Field("playAutomatically", &ClipPlayer::playAutomatically)
            .Field("speed", &ClipPlayer::speed)
            .Method("Play", &ClipPlayer::Play)
            .Method("Stop", &ClipPlayer::Stop);
    }

protected:
    void OnEnable() override;
    void LateUpdate() override;

private:
    void SampleAt(float time);

    bool m_playing = false;
    float m_time = 0;
    std::vector<Transform*> m_targets;                 // per track of m_targetsOf
    std::shared_ptr<const AnimationClip> m_targetsOf;  // held, so no other clip takes its place
    size_t m_targetsTracks = 0;
    uint64_t m_targetsStructure = 0;
};

}  // namespace engine
