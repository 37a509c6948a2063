// What the Audio facade needs from an output: voices that play a clip at a gain and a stereo
// pan. Gains already hold every volume and the distance falloff; a backend only plays them.
#pragma once

#include <cstdint>

#include "engine/audio/AudioClip.h"

namespace engine::detail {

class AudioBackend {
public:
    virtual ~AudioBackend() = default;
    /// A voice number (> 0), or 0 when the clip cannot play now (no free voice).
    virtual std::uint32_t Start(const ClipRef& clip, float gain, float pan, bool loop) = 0;
    virtual void SetGainPan(std::uint32_t voice, float gain, float pan) = 0;
    /// Playback rate of a voice: 1 as recorded, 0.5 an octave lower and half as fast.
    virtual void SetPitch(std::uint32_t voice, float pitch) = 0;
    virtual void Stop(std::uint32_t voice) = 0;
    virtual bool IsPlaying(std::uint32_t voice) = 0;
    /// Renders what would be heard next into interleaved stereo; false when this output plays
    /// in real time and cannot render.
    virtual bool Render(float* stereo, int frames) = 0;
    /// Stops the output's clock while the program is in the background (nothing is heard and
    /// no voice moves on) and starts it again; outputs without a clock of their own ignore it.
    virtual void SetPaused(bool) {}
};

}  // namespace engine::detail
