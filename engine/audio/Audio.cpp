/*
 * Keeps the program's sound settings and playing voices in one shared state and passes them to an
 * output backend. Backend() opens that output when something first needs it, and also starts music
 * requested earlier. Play and PlayMusic end in StartVoice, which pairs a public id with the
 * backend's own. Moving the listener just stores its place; Update then drops finished voices and
 * sends fresh gain and pan, so it has to run regularly. Without an output, calls do nothing
 * audible, but settings and requested music are kept.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "engine/audio/AudioModule.h"
#include "engine/audio/OfflineMixer.h"
#include "engine/audio/detail/DeviceOutputs.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

// How far a sound at the listener's side pans: a little of it stays in the other ear.
constexpr float PAN_WIDTH = 0.7f;

enum class Channel { Sound, Music };

// `id` is what callers hold, `backendId` what the output knows. A voice without a position plays
// centred, with no loss over distance.
struct Voice {
    std::uint32_t id = 0;
    std::uint32_t backendId = 0;
    Channel channel = Channel::Sound;
    float volume = 1;
    std::optional<Vec3> position;
    Attenuation attenuation;
};

struct State {
    AudioOutput output = AudioOutput::Device;
    int sampleRate = 44100;
    std::string deviceName;
    std::unique_ptr<detail::AudioBackend> backend;
    bool tried = false;  // an open was attempted for the current output
    bool paused = false;  // the program is in the background
#ifdef __EMSCRIPTEN__
    bool unlocked = false;
#else
    bool unlocked = true;
#endif
    float master = 1, sound = 1, music = 1;
    float pitch = 1;
    Vec3 listenerPosition{0};
    Quat listenerRotation{1, 0, 0, 0};
    std::vector<Voice> voices;
    // 0 stands for no voice, so numbering starts at 1.
    std::uint32_t nextId = 1;
    ClipRef musicClip;
    std::function<ClipRef()> makeMusic;  // makes musicClip when the music first starts
    float musicVolume = 1;
    std::uint32_t musicId = 0;
};

State& S() {
    static State state;
    return state;
}

void EnsureModule() {
    if (Engine* engine = Engine::TryGet()) engine->GetModule<AudioModule>();
}

// The factors multiply: master 0.5, sound 0.8 and voice volume 0.5 give 0.2, and a distance gain
// of 0.5 halves that to 0.1.
float Gain(const State& s, const Voice& v) {
    float gain = s.master * (v.channel == Channel::Music ? s.music : s.sound) * v.volume;
    if (v.position) gain *= Audio::DistanceGain(Distance(*v.position, s.listenerPosition), v.attenuation);
    return std::max(0.0f, gain);
}

float Pan(const State& s, const Voice& v) {
    if (!v.position) return 0;
    const Vec3 offset = *v.position - s.listenerPosition;
    // Closer than 0.0001 units there is no usable direction to normalize, so the sound stays in
    // the middle.
    if (glm::dot(offset, offset) < 1e-8f) return 0;
    const Vec3 right = s.listenerRotation * Vec3(1, 0, 0);
    // The dot product is 1 straight to the right, 0 ahead or behind and -1 to the left. At 45
    // degrees to the right it is about 0.71, which gives a pan near 0.5.
    return std::clamp(glm::dot(Normalize(offset), right), -1.0f, 1.0f) * PAN_WIDTH;
}

// Declared early because Backend() starts the music and StartVoice, used for that, calls
// Backend().
void StartMusicVoice(State& s);

// A volume as stored: clamped to [0, 1]; NaN keeps the current one.
float Volume(float v, float current) {
    return std::isnan(v) ? current : std::clamp(v, 0.0f, 1.0f);
}

// Opens the chosen output on first use; a missing device is noted once and leaves it silent.
detail::AudioBackend* Backend() {
    State& s = S();
    // A page may make sound only after a gesture; the outputs rendered in memory make none.
    const bool waits = !s.unlocked && s.output == AudioOutput::Device;
    // While waiting for the gesture `tried` stays false, so Unlock can still open the device.
    // After a failed attempt it is true, and later calls return null without trying or logging
    // again.
    if (s.backend || s.tried || waits) return s.backend.get();
    s.tried = true;
    std::string why;
    switch (s.output) {
        case AudioOutput::Device:
            if (const auto open = detail::InstalledDeviceOutputs().device)
                s.backend = open(s.deviceName, why);
            else
                why = "no audio device output in this program";
            break;
        case AudioOutput::Loopback:
            if (const auto open = detail::InstalledDeviceOutputs().loopback)
                s.backend = open(s.sampleRate, why);
            else
                why = "no loopback rendering in this program";
            break;
        case AudioOutput::Offline:
            s.backend = std::make_unique<OfflineMixer>(s.sampleRate);
            break;
        case AudioOutput::None:
            return nullptr;
    }
    if (!s.backend) {
        Log::Info("Audio: " + why + "; the game runs silent");
        return nullptr;
    }
    // A pause asked for before the output existed is applied now, before any voice starts.
    if (s.paused) s.backend->SetPaused(true);
    // This comes back into Backend() through StartVoice; s.backend is already set by then, so the
    // inner call returns at once.
    StartMusicVoice(s);
    return s.backend.get();
}

std::uint32_t StartVoice(State& s, Voice v, const ClipRef& clip, bool loop) {
    // Opening the output may itself add the music voice, so this comes before the new voice is
    // numbered and stored.
    detail::AudioBackend* backend = Backend();
    if (!backend || !clip) return 0;
    EnsureModule();  // a new Engine (a test, a reload of the runner) gets its module too
    v.backendId = backend->Start(clip, Gain(s, v), Pan(s, v), loop);
    if (v.backendId == 0) return 0;
    // A pitch set earlier also applies to voices that start later, music included.
    if (s.pitch != 1.0f) backend->SetPitch(v.backendId, s.pitch);
    v.id = s.nextId++;
    // After the counter wraps round, 0 is skipped because it means no voice.
    if (s.nextId == 0) s.nextId = 1;
    s.voices.push_back(v);
    return v.id;
}

void StartMusicVoice(State& s) {
    if (s.musicId != 0 || !s.backend) return;
    // The maker is taken out of the state before it is called, so it runs once; the clip it
    // returns is kept for later starts.
    if (!s.musicClip && s.makeMusic) s.musicClip = std::exchange(s.makeMusic, nullptr)();
    if (!s.musicClip) return;
    Voice v;
    v.channel = Channel::Music;
    v.volume = s.musicVolume;
    s.musicId = StartVoice(s, v, s.musicClip, true);
}

// The pointer leads into the vector and is good until a voice is added or removed.
Voice* FindVoice(State& s, std::uint32_t id) {
    if (id == 0) return nullptr;
    for (Voice& v : s.voices)
        if (v.id == id) return &v;
    return nullptr;
}

void RefreshGains(State& s) {
    if (!s.backend) return;
    for (const Voice& v : s.voices) s.backend->SetGainPan(v.backendId, Gain(s, v), Pan(s, v));
}

// Music's clip or maker is left in place, so it starts again from the beginning when the next
// output opens.
void CloseOutput(State& s) {
    s.voices.clear();
    s.musicId = 0;
    s.backend.reset();
    s.tried = false;
}

}  // namespace

void Audio::SetOutput(AudioOutput output, int sampleRate) {
    State& s = S();
    CloseOutput(s);
    s.output = output;
    s.sampleRate = sampleRate > 0 ? sampleRate : 44100;
}

AudioOutput Audio::output() {
    return S().output;
}

void Audio::SetDeviceName(const std::string& name) {
    State& s = S();
    if (s.deviceName == name) return;
    s.deviceName = name;
    // The name matters to the device output alone; other kinds keep playing.
    if (s.output == AudioOutput::Device) CloseOutput(s);
}

bool Audio::isOpen() {
    // Asking may open the output, and with it start waiting music.
    return Backend() != nullptr;
}

bool Audio::mayPlay() {
    State& s = S();
    // Answers without opening anything, since the device may still become available after the
    // gesture.
    if (!s.unlocked && s.output == AudioOutput::Device) return true;  // a page before its first gesture
    return Backend() != nullptr;
}

AudioVoice Audio::Play(const ClipRef& clip, float volume, std::optional<Vec3> position,
                       const Attenuation& attenuation) {
    State& s = S();
    Voice v;
    // There is no earlier volume to keep here, so NaN becomes 0.
    v.volume = Volume(volume, 0.0f);
    v.position = position;
    v.attenuation = attenuation;
    return AudioVoice{StartVoice(s, v, clip, false)};
}

void Audio::PlayMusic(const ClipRef& clip, float volume) {
    State& s = S();
    // Must come before the new request is stored, because StopMusic clears both the clip and the
    // maker.
    StopMusic();
    s.musicClip = clip;
    s.musicVolume = Volume(volume, 0.0f);
    // If Backend() has just opened the output, the music is already running and the second start
    // returns at once. If there is no output, the request waits in the state.
    if (Backend()) StartMusicVoice(s);
}

void Audio::PlayMusic(std::function<ClipRef()> make, float volume) {
    State& s = S();
    StopMusic();
    // The clip is not made until an output is open, so a silent run does not spend time on it.
    s.makeMusic = std::move(make);
    s.musicVolume = Volume(volume, 0.0f);
    if (Backend()) StartMusicVoice(s);
}

void Audio::StopMusic() {
    State& s = S();
    Stop(AudioVoice{s.musicId});
    s.musicId = 0;
    s.musicClip.reset();
    s.makeMusic = nullptr;
}

bool Audio::isMusicPlaying() {
    return IsPlaying(AudioVoice{S().musicId});
}

void Audio::Stop(AudioVoice voice) {
    State& s = S();
    Voice* v = FindVoice(s, voice.id);
    if (!v) return;
    if (s.backend) s.backend->Stop(v->backendId);
    // The distance from the start of the vector gives the index to erase; `v` must not be used
    // afterwards.
    s.voices.erase(s.voices.begin() + (v - s.voices.data()));
}

bool Audio::IsPlaying(AudioVoice voice) {
    State& s = S();
    const Voice* v = FindVoice(s, voice.id);
    return v && s.backend && s.backend->IsPlaying(v->backendId);
}

void Audio::StopAll() {
    State& s = S();
    if (s.backend)
        for (const Voice& v : s.voices) s.backend->Stop(v.backendId);
    s.voices.clear();
    s.musicId = 0;
    s.musicClip.reset();
    s.makeMusic = nullptr;
}

void Audio::SetMasterVolume(float volume) {
    S().master = Volume(volume, S().master);
    RefreshGains(S());
}

void Audio::SetSoundVolume(float volume) {
    S().sound = Volume(volume, S().sound);
    RefreshGains(S());
}

void Audio::SetMusicVolume(float volume) {
    S().music = Volume(volume, S().music);
    RefreshGains(S());
}

void Audio::SetPitch(float pitch) {
    State& s = S();
    // std::clamp would let NaN through, so it is turned away first and the old pitch stays.
    if (std::isnan(pitch)) return;
    s.pitch = std::clamp(pitch, 0.25f, 4.0f);
    if (!s.backend) return;
    for (const Voice& v : s.voices) s.backend->SetPitch(v.backendId, s.pitch);
}

float Audio::pitch() {
    return S().pitch;
}

float Audio::masterVolume() {
    return S().master;
}
float Audio::soundVolume() {
    return S().sound;
}
float Audio::musicVolume() {
    return S().music;
}

void Audio::SetListener(const Vec3& position, const Quat& rotation) {
    S().listenerPosition = position;
    S().listenerRotation = rotation;
}

Vec3 Audio::listenerPosition() {
    return S().listenerPosition;
}

// Full volume up to the near distance, silence from the far one, and between them an inverse
// falloff times a straight fade. With near 2, far 10 and rolloff 1, a distance of 4 gives 0.5 *
// 0.75 = 0.375.
float Audio::DistanceGain(float distance, const Attenuation& a) {
    const float near = std::max(0.0f, a.minDistance);
    const float far = std::max(near, a.maxDistance);
    // Written as a negation so that a NaN distance gives full gain too.
    if (!(distance > near)) return 1.0f;
    // Also catches near and far being equal, which would divide by zero below.
    if (distance >= far) return 0.0f;
    const float inverse = near > 0 ? near / (near + std::max(0.0f, a.rolloff) * (distance - near)) : 1.0f;
    return inverse * (1.0f - (distance - near) / (far - near));
}

void Audio::Update() {
    State& s = S();
    if (!s.backend) return;
    std::erase_if(s.voices, [&](const Voice& v) { return !s.backend->IsPlaying(v.backendId); });
    // The music may have ended or failed; clearing its id lets StartMusicVoice start it again.
    if (!FindVoice(s, s.musicId)) s.musicId = 0;
    RefreshGains(s);
}

// Returns two floats per frame, so 441 frames give 882. The result is empty without an output, for
// a count of 0 or less, or when the backend cannot render. Voices that ended within the rendered
// stretch are dropped, as in Update.
std::vector<float> Audio::Render(int frames) {
    State& s = S();
    std::vector<float> out;
    detail::AudioBackend* backend = Backend();
    if (!backend || frames <= 0) return out;
    out.resize(static_cast<size_t>(frames) * 2);
    if (!backend->Render(out.data(), frames)) out.clear();
    std::erase_if(s.voices, [&](const Voice& v) { return !backend->IsPlaying(v.backendId); });
    if (!FindVoice(s, s.musicId)) s.musicId = 0;
    return out;
}

int Audio::sampleRate() {
    return S().sampleRate;
}

void Audio::Unlock() {
    State& s = S();
    if (s.unlocked) return;
    s.unlocked = true;
    // Opens the device now, which starts any music that was waiting for the gesture.
    Backend();
}

void Audio::SetPaused(bool paused) {
    State& s = S();
    // Stored even without a backend, so that one opened later starts paused.
    s.paused = paused;
    if (s.backend) s.backend->SetPaused(paused);
}

bool Audio::paused() {
    return S().paused;
}

void Audio::ResetForTests() {
    State& s = S();
    CloseOutput(s);
    // Puts back every setting and the voice numbering, and drops stored music, which CloseOutput
    // alone would keep.
    s = State{};
}

}  // namespace engine
