// A software mixer that renders its voices into a buffer instead of a device: what would be
// heard, sample for sample, for tests and tools. Clips of another sample rate are resampled
// linearly. Left and right follow a balance law: a centred voice is at full gain on both sides.
#pragma once

#include <vector>

#include "engine/audio/detail/AudioBackend.h"

namespace engine {

class OfflineMixer : public detail::AudioBackend {
public:
    explicit OfflineMixer(int sampleRate = 44100, int maxVoices = 32);

    int sampleRate() const { return m_sampleRate; }

    std::uint32_t Start(const ClipRef& clip, float gain, float pan, bool loop) override;
    void SetGainPan(std::uint32_t voice, float gain, float pan) override;
    void SetPitch(std::uint32_t voice, float pitch) override;
    void Stop(std::uint32_t voice) override;
    bool IsPlaying(std::uint32_t voice) override;
    /// Adds the voices into `stereo` after clearing it; finished voices free their slot.
    bool Render(float* stereo, int frames) override;

private:
    struct Voice {
        ClipRef clip;
        double position = 0;
        double step = 1;  // clip samples per output frame at pitch 1
        double pitch = 1;
        float gain = 0;
        float pan = 0;
        bool loop = false;
        std::uint32_t id = 0;  // 0: free
    };
    Voice* Find(std::uint32_t id);

    int m_sampleRate;
    std::vector<Voice> m_voices;
    std::uint32_t m_nextId = 1;
};

}  // namespace engine
