/*
 * Mixes a fixed set of voice slots into interleaved stereo by stepping each voice through its clip
 * with linear interpolation. Start claims a free slot and returns a number by which the other
 * calls find the voice again, so a number whose slot was freed matches nothing. Playback advances
 * only inside Render, which also frees the slots of voices that ran out without looping; until
 * then such a voice counts as playing.
 */
#include "engine/audio/OfflineMixer.h"

#include <algorithm>
#include <cmath>

namespace engine {

OfflineMixer::OfflineMixer(int sampleRate, int maxVoices)
    : m_sampleRate(sampleRate > 0 ? sampleRate : 44100),
      m_voices(static_cast<size_t>(std::max(1, maxVoices))) {
}

OfflineMixer::Voice* OfflineMixer::Find(std::uint32_t id) {
    if (id == 0) return nullptr;
    for (Voice& v : m_voices)
        if (v.id == id) return &v;
    return nullptr;
}

std::uint32_t OfflineMixer::Start(const ClipRef& clip, float gain, float pan, bool loop) {
    if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
    for (Voice& v : m_voices) {
        if (v.id != 0) continue;
        v = Voice{};
        v.clip = clip;
        // A 22050 Hz clip in a 44100 Hz mix steps 0.5, so each clip sample spans two output
        // frames.
        v.step = static_cast<double>(clip->sampleRate) / m_sampleRate;
        v.gain = gain;
        v.pan = pan;
        v.loop = loop;
        v.id = m_nextId++;
        // Zero marks a free slot, so the counter skips it when it wraps.
        if (m_nextId == 0) m_nextId = 1;
        return v.id;
    }
    return 0;
}

void OfflineMixer::SetGainPan(std::uint32_t voice, float gain, float pan) {
    if (Voice* v = Find(voice)) {
        v->gain = gain;
        v->pan = pan;
    }
}

void OfflineMixer::SetPitch(std::uint32_t voice, float pitch) {
    if (Voice* v = Find(voice)) v->pitch = pitch > 0 ? pitch : 1.0f;
}

void OfflineMixer::Stop(std::uint32_t voice) {
    if (Voice* v = Find(voice)) *v = Voice{};
}

bool OfflineMixer::IsPlaying(std::uint32_t voice) {
    return Find(voice) != nullptr;
}

bool OfflineMixer::Render(float* stereo, int frames) {
    std::fill(stereo, stereo + 2 * std::max(0, frames), 0.0f);
    for (Voice& v : m_voices) {
        if (v.id == 0) continue;
        const std::vector<float>& s = v.clip->samples;
        const double length = static_cast<double>(s.size());
        const float pan = std::clamp(v.pan, -1.0f, 1.0f);
        // Panning only turns down the far side: pan 0.5 halves the left and leaves the right at
        // full gain.
        const float left = v.gain * (pan > 0 ? 1 - pan : 1.0f);
        const float right = v.gain * (pan < 0 ? 1 + pan : 1.0f);
        for (int i = 0; i < frames; ++i) {
            if (v.position >= length) {
                if (!v.loop) break;
                // Keeps the overshoot, so a loop does not drift: position 100.5 in a 100-sample
                // clip goes on at 0.5.
                v.position = std::fmod(v.position, length);
            }
            const size_t at = static_cast<size_t>(v.position);
            const double frac = v.position - static_cast<double>(at);
            // The last sample blends into the first one in a loop and into silence otherwise.
            const float next = at + 1 < s.size() ? s[at + 1] : (v.loop ? s[0] : 0.0f);
            const float sample = static_cast<float>(s[at] + (next - s[at]) * frac);
            stereo[2 * i] += left * sample;
            stereo[2 * i + 1] += right * sample;
            v.position += v.step * v.pitch;
        }
        if (!v.loop && v.position >= length) v = Voice{};
    }
    return true;
}

}  // namespace engine
