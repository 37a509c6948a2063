// The OpenAL output: a device (the speakers) or, where OpenAL Soft offers it, a loopback device
// rendered on demand. No OpenAL type leaves this file; the audio core reaches it only through
// the makers it installs (detail/DeviceOutputs.h).
#include "engine/audio/detail/DeviceOutputs.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <unordered_map>
#include <vector>

#ifndef __EMSCRIPTEN__
#include <AL/alext.h>
#include <fcntl.h>
#include <unistd.h>
#else
// emscripten's own names for ALC_SOFT_pause_device (its OpenAL library).
extern "C" void emscripten_alcDevicePauseSOFT(ALCdevice* device);
extern "C" void emscripten_alcDeviceResumeSOFT(ALCdevice* device);
#endif

namespace engine::detail {
namespace {

constexpr int MAX_SOURCES = 32;

// A voice is an OpenAL source made on demand and reused once its sound has ended. Voice numbers
// are kept apart from source names, so the number of an earlier sound does not reach the sound
// that now uses its source. Each clip is uploaded once, and its buffer is shared by all voices
// that play it.
class OpenAlBackend : public AudioBackend {
public:
    // Takes over the device and the context; the destructor destroys both.
    OpenAlBackend(ALCdevice* device, ALCcontext* context, bool loopback)
        : m_device(device), m_context(context), m_loopback(loopback) {
        alcMakeContextCurrent(m_context);
        // Every gain is computed by Audio (volumes and distance): OpenAL only pans.
        alDistanceModel(AL_NONE);
    }

    ~OpenAlBackend() override {
        // OpenAL calls act on the current context, so this one must be current before its sources
        // and buffers are deleted.
        alcMakeContextCurrent(m_context);
        for (Source& s : m_sources) {
            alSourceStop(s.source);
            // A buffer still attached to a source cannot be deleted, so every source lets go of
            // its buffer before the buffers go.
            alSourcei(s.source, AL_BUFFER, 0);
            alDeleteSources(1, &s.source);
        }
        for (auto& [clip, entry] : m_buffers) alDeleteBuffers(1, &entry.buffer);
        // A context has to stop being current before it is destroyed, and the device closes only
        // after its context is gone.
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(m_context);
        alcCloseDevice(m_device);
    }

    std::uint32_t Start(const ClipRef& clip, float gain, float pan, bool loop) override {
        if (!clip || clip->samples.empty() || clip->sampleRate <= 0) return 0;
        // The buffer comes first, so a clip that fails to upload takes no source.
        const ALuint buffer = BufferFor(clip);
        if (buffer == 0) return 0;
        Source* slot = FreeSource();
        if (!slot) return 0;
        slot->id = m_nextId++;
        if (m_nextId == 0) m_nextId = 1;
        alSourcei(slot->source, AL_BUFFER, static_cast<ALint>(buffer));
        alSourcei(slot->source, AL_LOOPING, loop ? AL_TRUE : AL_FALSE);
        // Positions are relative to the listener, so the pan set by Place holds wherever an OpenAL
        // listener would stand.
        alSourcei(slot->source, AL_SOURCE_RELATIVE, AL_TRUE);
        // A reused source still has the pitch of its previous voice.
        alSourcef(slot->source, AL_PITCH, 1.0f);
        Place(slot->source, gain, pan);
        alSourcePlay(slot->source);
        return slot->id;
    }

    void SetGainPan(std::uint32_t voice, float gain, float pan) override {
        if (Source* s = Find(voice)) Place(s->source, gain, pan);
    }

    void SetPitch(std::uint32_t voice, float pitch) override {
        if (Source* s = Find(voice)) alSourcef(s->source, AL_PITCH, pitch > 0 ? pitch : 1.0f);
    }

    void Stop(std::uint32_t voice) override {
        if (Source* s = Find(voice)) {
            alSourceStop(s->source);
            // Only the number is dropped; the source stays in the list for FreeSource to hand out
            // again.
            s->id = 0;
        }
    }

    bool IsPlaying(std::uint32_t voice) override {
        Source* s = Find(voice);
        if (!s) return false;
        ALint state = AL_STOPPED;
        alGetSourcei(s->source, AL_SOURCE_STATE, &state);
        if (state == AL_PLAYING || state == AL_INITIAL) return true;
        // A finished voice is noticed here, when someone asks; clearing the number frees its
        // source.
        s->id = 0;
        return false;
    }

    bool Render(float* stereo, int frames) override {
#ifdef ALC_SOFT_loopback
        if (!m_loopback || frames <= 0) return false;
        // The render call belongs to an extension, so its address is looked up at run time.
        auto render =
            reinterpret_cast<LPALCRENDERSAMPLESSOFT>(alcGetProcAddress(m_device, "alcRenderSamplesSOFT"));
        if (!render) return false;
        render(m_device, stereo, frames);
        return true;
#else
        (void)m_loopback;
        (void)stereo;
        (void)frames;
        return false;
#endif
    }

private:
    struct Source {
        ALuint source = 0;
        std::uint32_t id = 0;  // 0: free
    };
    struct BufferEntry {
        ClipRef clip;  // keeps the key's clip alive
        ALuint buffer = 0;
    };

    // A mono source placed on a unit circle in front of the listener: the direction pans it,
    // the distance model (none) leaves its gain alone.
    static void Place(ALuint source, float gain, float pan) {
        // The clamp also keeps the square root below from going negative. Pan 0.6 gives the point
        // (0.6, 0, -0.8), which is at distance 1.
        const float p = std::clamp(pan, -1.0f, 1.0f);
        alSourcef(source, AL_GAIN, std::max(0.0f, gain));
        alSource3f(source, AL_POSITION, p, 0.0f, -std::sqrt(1.0f - p * p));
    }

    ALuint BufferFor(const ClipRef& clip) {
        // The key is the clip's address. The entry's own reference prevents that address from
        // being reused by a different clip, which would then find the wrong sound.
        auto it = m_buffers.find(clip.get());
        if (it != m_buffers.end()) return it->second.buffer;
        std::vector<std::int16_t> pcm(clip->samples.size());
        // Clamping comes before scaling so that loud samples saturate instead of wrapping: 1.5
        // becomes 32767, and 0.5 becomes 16384.
        for (size_t i = 0; i < pcm.size(); ++i)
            pcm[i] =
                static_cast<std::int16_t>(std::lround(std::clamp(clip->samples[i], -1.0f, 1.0f) * 32767.0f));
        ALuint buffer = 0;
        // Clears any error left by earlier calls, so the check below sees only this upload.
        alGetError();
        alGenBuffers(1, &buffer);
        alBufferData(buffer, AL_FORMAT_MONO16, pcm.data(),
                     static_cast<ALsizei>(pcm.size() * sizeof(std::int16_t)), clip->sampleRate);
        if (alGetError() != AL_NO_ERROR) {
            // If no name was generated, this is still 0, which OpenAL ignores on deletion.
            alDeleteBuffers(1, &buffer);
            return 0;
        }
        m_buffers.emplace(clip.get(), BufferEntry{clip, buffer});
        return buffer;
    }

    // Prefers a source whose voice was stopped or has ended and makes a new one only when all are
    // busy. Returns null at the limit or when OpenAL refuses another source.
    Source* FreeSource() {
        for (Source& s : m_sources)
            if (s.id == 0 || !IsPlaying(s.id)) {
                s.id = 0;
                alSourceStop(s.source);
                return &s;
            }
        if (m_sources.size() >= MAX_SOURCES) return nullptr;
        Source s;
        alGetError();
        alGenSources(1, &s.source);
        if (alGetError() != AL_NO_ERROR) return nullptr;
        m_sources.push_back(s);
        // The pointer is good only until the vector grows again, so Start finishes with it before
        // returning.
        return &m_sources.back();
    }

    void SetPaused(bool paused) override {
        // A loopback device moves on only when rendered, so it has no clock to stop.
        if (m_loopback || paused == m_paused) return;
        // ALC_SOFT_pause_device: the browser's OpenAL suspends its AudioContext with it.
#ifdef __EMSCRIPTEN__
        // Called by name: alcGetProcAddress would bring every OpenAL function into the page.
        if (paused) {
            emscripten_alcDevicePauseSOFT(m_device);
        } else {
            emscripten_alcDeviceResumeSOFT(m_device);
        }
#else
        // Without the extension nothing is paused and m_paused keeps its value, as it records what
        // the device was actually told.
        if (!alcIsExtensionPresent(m_device, "ALC_SOFT_pause_device")) return;
        using PauseFn = void (*)(ALCdevice*);
        auto fn = reinterpret_cast<PauseFn>(
            alcGetProcAddress(m_device, paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT"));
        if (!fn) return;
        fn(m_device);
#endif
        m_paused = paused;
    }

    Source* Find(std::uint32_t id) {
        if (id == 0) return nullptr;
        for (Source& s : m_sources)
            if (s.id == id) return &s;
        return nullptr;
    }

    ALCdevice* m_device;
    ALCcontext* m_context;
    bool m_loopback;
    bool m_paused = false;
    // Grows up to MAX_SOURCES and is emptied only with the backend.
    std::vector<Source> m_sources;
    std::unordered_map<const AudioClip*, BufferEntry> m_buffers;
    std::uint32_t m_nextId = 1;
};

// Owns the device from the call on: it closes it if no context can be made, otherwise the backend
// does.
std::unique_ptr<AudioBackend> Make(ALCdevice* device, const ALCint* attributes, bool loopback,
                                   std::string& why) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        why = "no audio context";
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_unique<OpenAlBackend>(device, context, loopback);
}

// Opens the device with the standard error stream sent nowhere: on a machine without a sound
// card the system's sound libraries print a dozen lines of their own while OpenAL probes them,
// where the caller says it once in a line of its own.
ALCdevice* OpenDeviceQuietly(const char* name) {
#ifdef __EMSCRIPTEN__
    return alcOpenDevice(name);
#else
    // Text already buffered must reach the real stream before the descriptor is swapped.
    std::fflush(stderr);
    const int saved = dup(STDERR_FILENO);
    const int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // The swap counts only if each step worked; otherwise the device still opens, with its
    // messages visible.
    const bool quiet = saved >= 0 && null >= 0 && dup2(null, STDERR_FILENO) >= 0;
    // Descriptor 2 is now a duplicate, so the extra handle can go.
    if (null >= 0) close(null);
    ALCdevice* device = alcOpenDevice(name);
    if (quiet) {
        // Flushes what was buffered during the probe while the stream still leads nowhere; after
        // the restore it would be printed.
        std::fflush(stderr);
        dup2(saved, STDERR_FILENO);
    }
    if (saved >= 0) close(saved);
    return device;
#endif
}

std::unique_ptr<AudioBackend> OpenAlDevice(const std::string& deviceName, std::string& why) {
    ALCdevice* device = OpenDeviceQuietly(deviceName.empty() ? nullptr : deviceName.c_str());
    if (!device) {
        why = deviceName.empty() ? "no audio device" : "no audio device named " + deviceName;
        return nullptr;
    }
    return Make(device, nullptr, false, why);
}

std::unique_ptr<AudioBackend> OpenAlLoopback(int sampleRate, std::string& why) {
#ifdef ALC_SOFT_loopback
    // A null device asks about the library itself, before any device is open.
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) {
        why = "no loopback rendering";
        return nullptr;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    ALCdevice* device = open ? open(nullptr) : nullptr;
    if (!device) {
        why = "no loopback device";
        return nullptr;
    }
    // A list of key and value pairs. The float stereo format must match the buffer that Render
    // passes on.
    std::vector<ALCint> attributes{ALC_FORMAT_CHANNELS_SOFT, ALC_STEREO_SOFT, ALC_FORMAT_TYPE_SOFT,
                                   ALC_FLOAT_SOFT,           ALC_FREQUENCY,   sampleRate};
#ifdef ALC_HRTF_SOFT
    // Head-related filtering and the output limiter would alter the samples, so both are turned
    // off where the headers know them.
    attributes.insert(attributes.end(), {ALC_HRTF_SOFT, ALC_FALSE});
#endif
#ifdef ALC_OUTPUT_LIMITER_SOFT
    attributes.insert(attributes.end(), {ALC_OUTPUT_LIMITER_SOFT, ALC_FALSE});
#endif
    // The zero ends the list; OpenAL reads pairs until it meets one.
    attributes.push_back(0);
    return Make(device, attributes.data(), true, why);
#else
    (void)sampleRate;
    why = "no loopback rendering";
    return nullptr;
#endif
}

// Linking this library is what gives a program its sound device.
[[maybe_unused]] const bool installed = (InstallDeviceOutputs({&OpenAlDevice, &OpenAlLoopback}), true);

}  // namespace
}  // namespace engine::detail
