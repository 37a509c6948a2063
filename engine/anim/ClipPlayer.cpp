#include "engine/anim/ClipPlayer.h"

#include "engine/core/Time.h"
#include "engine/core/Transform.h"

namespace engine {

GR_REGISTER_COMPONENT(ClipPlayer);

void ClipPlayer::Play() {
    if (!clip) return;
    m_playing = true;
    m_time = 0;
    SampleAt(clip->LocalTime(0));
}

void ClipPlayer::SampleAt(float time) {
    // The targets stay right while no object anywhere gained or lost a parent, child or
    // component (destroying one counts, so none of them can have gone).
    const AnimationClip* c = clip.get();
    const uint64_t structure = Transform::structureVersion();
    if (c != m_targetsOf.get() || c->tracks.size() != m_targetsTracks || structure != m_targetsStructure) {
        c->FindTargets(transform(), m_targets);
        m_targetsOf = clip;
        m_targetsTracks = c->tracks.size();
        m_targetsStructure = structure;
    }
    c->Sample(m_targets, time);
}

void ClipPlayer::Stop() {
    m_playing = false;
}

void ClipPlayer::OnEnable() {
    if (playAutomatically) Play();
}

void ClipPlayer::LateUpdate() {
    if (!m_playing || !clip) return;
    m_time += Time::deltaTime() * speed;
    SampleAt(clip->LocalTime(m_time));
    if (clip->IsFinished(m_time)) m_playing = false;
}

}  // namespace engine
