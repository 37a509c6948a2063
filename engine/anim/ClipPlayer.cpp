/*
 * Poses the object's descendants from one clip and a running time, which Play resets and
 * LateUpdate advances while playing.
 */
#include "engine/anim/ClipPlayer.h"

#include "engine/core/Time.h"

namespace engine {

GR_REGISTER_COMPONENT(ClipPlayer);

void ClipPlayer::Play() {
    if (!clip) return;
    m_playing = true;
    m_time = 0;
    clip->Sample(transform(), clip->LocalTime(0));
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
    clip->Sample(transform(), clip->LocalTime(m_time));
    // Tested after sampling, so the final pose is written before playing ends.
    if (clip->IsFinished(m_time)) m_playing = false;
}

}  // namespace engine
