// The audio output rendered offline: what a player would hear, checked sample by sample.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/audio/detail/DeviceOutputs.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"

namespace {

using engine::Audio;
using engine::AudioOutput;

constexpr int RATE = 22050;

// Makes a 440 Hz sine whose peak is the level. A cycle has about 50 samples at this rate, so the
// highest sample lies within about 0.2 % of the true crest and tests can compare peaks closely.
engine::ClipRef ToneClip(float seconds, float level) {
    auto clip = std::make_shared<engine::AudioClip>();
    clip->sampleRate = RATE;
    clip->samples.resize(static_cast<size_t>(seconds * RATE));
    for (size_t i = 0; i < clip->samples.size(); ++i)
        clip->samples[i] = level * std::sin(6.2831853f * 440.0f * static_cast<float>(i) / RATE);
    return clip;
}

// The range counts samples, so two per stereo frame; an end past the buffer is cut to its size,
// and an empty range gives 0.
float Peak(const std::vector<float>& s, size_t from = 0, size_t to = SIZE_MAX) {
    float peak = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i) peak = std::max(peak, std::fabs(s[i]));
    return peak;
}

// Seconds from the start to the last sample above the threshold (either channel).
float AudibleLength(const std::vector<float>& stereo, float threshold = 1e-3f) {
    // Searches from the back; testing before decrementing keeps the unsigned index from wrapping
    // below 0 inside the loop. Samples are interleaved, so i / 2 is the frame and + 1 makes it a
    // count: index 11023 is frame 5511, hence 5512 / 22050, just under 0.25 s.
    for (size_t i = stereo.size(); i-- > 0;)
        if (std::fabs(stereo[i]) > threshold) return static_cast<float>(i / 2 + 1) / RATE;
    return 0;
}

class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::Clear();
        // Audio is used through static calls and outlives a test, so the reset comes before the
        // output is chosen. The tests then pull the mix through Render, in amounts they set
        // themselves.
        Audio::ResetForTests();
        Audio::SetOutput(AudioOutput::Offline, RATE);
    }
    void TearDown() override { Audio::ResetForTests(); }
};

TEST_F(AudioTest, AClipIsHeardForItsLengthAtItsVolume) {
    Audio::Play(ToneClip(0.25f, 0.8f), 0.5f);
    const std::vector<float> out = Audio::Render(RATE);
    EXPECT_NEAR(AudibleLength(out), 0.25f, 0.002f);
    EXPECT_NEAR(Peak(out), 0.4f, 0.01f);
}

TEST_F(AudioTest, VolumesMultiplyAndZeroIsSilence) {
    struct Case {
        float master, sound, music, expectedSound, expectedMusic;
    };
    // Each expected peak is 0.8 times the master volume times the kind's own: in the third case
    // 0.8 * 0.5 = 0.4 for the sound and 0.8 * 0.25 = 0.2 for the music.
    const Case cases[] = {
        {1, 1, 1, 0.8f, 0.8f}, {0.5f, 1, 1, 0.4f, 0.4f}, {1, 0.5f, 0.25f, 0.4f, 0.2f},
        {1, 0, 1, 0, 0.8f},    {1, 1, 0, 0.8f, 0},       {0, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.master << " " << c.sound << " " << c.music);
        Audio::SetOutput(AudioOutput::Offline, RATE);
        Audio::SetMasterVolume(c.master);
        Audio::SetSoundVolume(c.sound);
        Audio::SetMusicVolume(c.music);
        Audio::Play(ToneClip(0.1f, 0.8f));
        // 0.2 s is twice the clip, so the sound is over before the music starts and cannot add to
        // its peak.
        EXPECT_NEAR(Peak(Audio::Render(RATE / 5)), c.expectedSound, 0.01f);
        Audio::PlayMusic(ToneClip(0.1f, 0.8f));
        EXPECT_NEAR(Peak(Audio::Render(RATE / 5)), c.expectedMusic, 0.01f);
        // Music loops, so without this it would sound into the next case.
        Audio::StopMusic();
    }
}

TEST_F(AudioTest, ChangingAVolumeReachesSoundsAlreadyPlaying) {
    Audio::PlayMusic(ToneClip(0.5f, 0.8f));
    EXPECT_GT(Peak(Audio::Render(RATE / 10)), 0.7f);
    Audio::SetMusicVolume(0);
    // Exactly 0: the change applies from the first sample of the next render, with no ramp down.
    EXPECT_EQ(Peak(Audio::Render(RATE / 10)), 0.0f);
}

TEST_F(AudioTest, MusicLoopsUntilStopped) {
    Audio::PlayMusic(ToneClip(0.1f, 0.5f));
    const std::vector<float> out = Audio::Render(RATE);  // ten times the clip
    // 200 samples are 100 stereo frames, about two cycles of 440 Hz, enough to meet a crest.
    EXPECT_GT(Peak(out, out.size() - 200), 0.3f);
    EXPECT_TRUE(Audio::isMusicPlaying());
    Audio::StopMusic();
    EXPECT_FALSE(Audio::isMusicPlaying());
    EXPECT_EQ(Peak(Audio::Render(RATE / 10)), 0.0f);
}

// Music asked for by a maker is made only when it starts, once per request: never on a silent
// output or one that cannot open, and not again when the output is reopened.
TEST_F(AudioTest, MadeMusicIsMadeOnlyWhenItStarts) {
    struct Case {
        const char* what;
        AudioOutput output;
        const char* device;
        int made;
        bool heard;
    };
    const Case cases[] = {
        {"offline output", AudioOutput::Offline, "", 1, true},
        {"silent output", AudioOutput::None, "", 0, false},
        {"no such device", AudioOutput::Device, "no such audio device", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio::ResetForTests();
        Audio::SetOutput(c.output, RATE);
        if (*c.device) {
            Audio::SetDeviceName(c.device);
            Audio::Unlock();  // a page opens its device only after a gesture; elsewhere this does nothing
        }
        int made = 0;
        Audio::PlayMusic([&made] {
            ++made;
            return ToneClip(0.1f, 0.5f);
        });
        const std::vector<float> out = Audio::Render(RATE / 5);
        Audio::Update();
        EXPECT_EQ(made, c.made);
        EXPECT_EQ(Audio::isMusicPlaying(), c.heard);
        EXPECT_EQ(Peak(out) > 0.3f, c.heard);
        EXPECT_EQ(Audio::mayPlay(), c.heard);
    }

    // Reopened (a device change, a test switching outputs): the same clip plays again.
    Audio::ResetForTests();
    Audio::SetOutput(AudioOutput::Offline, RATE);
    int made = 0;
    Audio::PlayMusic([&made] {
        ++made;
        return ToneClip(0.1f, 0.5f);
    });
    EXPECT_EQ(made, 1);
    Audio::SetOutput(AudioOutput::Offline, RATE);
    EXPECT_GT(Peak(Audio::Render(RATE / 5)), 0.3f);
    EXPECT_EQ(made, 1);
    // Stopped before it could start: never made.
    Audio::SetOutput(AudioOutput::None);
    int unused = 0;
    Audio::PlayMusic([&unused] {
        ++unused;
        return ToneClip(0.1f, 0.5f);
    });
    Audio::StopMusic();
    Audio::SetOutput(AudioOutput::Offline, RATE);
    EXPECT_EQ(Peak(Audio::Render(RATE / 5)), 0.0f);
    EXPECT_EQ(unused, 0);
}

// Rising zero crossings of the left channel per second: the tone's frequency.
float Frequency(const std::vector<float>& stereo) {
    int rising = 0;
    for (size_t i = 2; i < stereo.size(); i += 2)
        if (stereo[i - 2] < 0 && stereo[i] >= 0) ++rising;
    return static_cast<float>(rising) * RATE / static_cast<float>(stereo.size() / 2);
}

TEST_F(AudioTest, PitchLowersWhatIsPlayingAndWhatStartsLaterUntilSetBack) {
    // A long sound: the first window hears it at its own pitch.
    Audio::Play(ToneClip(2.0f, 0.8f));
    EXPECT_NEAR(Frequency(Audio::Render(RATE / 4)), 440, 10);
    Audio::SetPitch(0.5f);
    EXPECT_NEAR(Frequency(Audio::Render(RATE / 4)), 220, 10);
    Audio::StopAll();
    // A sound started while slowed plays low and lasts twice as long; music follows too.
    Audio::Play(ToneClip(0.25f, 0.8f));
    const std::vector<float> slowed = Audio::Render(RATE);
    EXPECT_NEAR(AudibleLength(slowed), 0.5f, 0.01f);
    Audio::PlayMusic(ToneClip(0.1f, 0.8f));
    EXPECT_NEAR(Frequency(Audio::Render(RATE / 4)), 220, 10);
    Audio::SetPitch(1);
    EXPECT_NEAR(Frequency(Audio::Render(RATE / 4)), 440, 10);
    // Out of range and not-a-number values do not stop the sound or run it wild.
    Audio::SetPitch(0);
    EXPECT_EQ(Audio::pitch(), 0.25f);
    Audio::SetPitch(std::nanf(""));
    EXPECT_EQ(Audio::pitch(), 0.25f);
    EXPECT_GT(Peak(Audio::Render(RATE / 4)), 0.7f);
}

TEST_F(AudioTest, DistanceGainFallsFromFullToNothing) {
    const engine::Attenuation a{5, 80, 1};
    EXPECT_EQ(Audio::DistanceGain(0, a), 1.0f);
    EXPECT_EQ(Audio::DistanceGain(5, a), 1.0f);
    EXPECT_EQ(Audio::DistanceGain(80, a), 0.0f);
    EXPECT_EQ(Audio::DistanceGain(500, a), 0.0f);
    float previous = 1.0f;
    // Between the two distances each further unit must lower the gain; the strict comparison rules
    // out a flat stretch.
    for (float d = 6; d < 80; d += 1) {
        const float g = Audio::DistanceGain(d, a);
        EXPECT_LT(g, previous) << d;
        previous = g;
    }
}

TEST_F(AudioTest, APositionedSoundIsQuieterFartherAwayAndPansToItsSide) {
    Audio::SetListener(engine::Vec3(0), engine::Quat(1, 0, 0, 0));
    const engine::ClipRef clip = ToneClip(0.1f, 0.8f);
    float previous = 2;
    for (float z : {2.0f, 10.0f, 30.0f, 60.0f}) {
        Audio::Play(clip, 1, engine::Vec3(0, 0, z));
        const float peak = Peak(Audio::Render(RATE / 5));
        // On the z axis the sound is to neither side of the listener, so distance alone lowers the
        // clip's 0.8.
        EXPECT_NEAR(peak, 0.8f * Audio::DistanceGain(z), 0.01f) << z;
        EXPECT_LT(peak, previous) << z;
        previous = peak;
    }
    Audio::Play(clip, 1, engine::Vec3(10, 0, 0));  // to the right (+x)
    const std::vector<float> out = Audio::Render(RATE / 5);
    float left = 0, right = 0;
    for (size_t i = 0; i + 1 < out.size(); i += 2) {
        left = std::max(left, std::fabs(out[i]));
        right = std::max(right, std::fabs(out[i + 1]));
    }
    EXPECT_GT(right, 2 * left);
}

// No device, and a program linked without the device library: either way every call works,
// nothing is heard, and one line says why.
TEST_F(AudioTest, NoDeviceRunsSilentAndSaysSoOnce) {
    // This program links the device library, which installs its outputs as it starts.
    ASSERT_NE(engine::detail::InstalledDeviceOutputs().device, nullptr);
    ASSERT_NE(engine::detail::InstalledDeviceOutputs().loopback, nullptr);
    struct Case {
        const char* what;
        AudioOutput output;
        bool linked;
        const char* why;
    };
    const Case cases[] = {
        {"no such device", AudioOutput::Device, true, "Audio: no audio device named no such audio device; "},
        {"no device library", AudioOutput::Device, false, "Audio: no audio device output in this program; "},
        {"no loopback library", AudioOutput::Loopback, false, "Audio: no loopback rendering in this program; "},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Audio::ResetForTests();
        engine::Log::Clear();
        const engine::detail::DeviceOutputs linked =
            engine::detail::InstallDeviceOutputs(c.linked ? engine::detail::InstalledDeviceOutputs()
                                                          : engine::detail::DeviceOutputs{});
        Audio::SetOutput(c.output, RATE);
        Audio::SetDeviceName("no such audio device");
        Audio::Unlock();  // a page opens its device only after a gesture; elsewhere this does nothing
        const engine::ClipRef clip = ToneClip(0.1f, 0.8f);
        EXPECT_FALSE(Audio::Play(clip));
        EXPECT_FALSE(Audio::Play(clip, 1, engine::Vec3(1, 2, 3)));
        Audio::PlayMusic(clip);
        Audio::Update();
        EXPECT_FALSE(Audio::isOpen());
        EXPECT_FALSE(Audio::isMusicPlaying());
        EXPECT_TRUE(Audio::Render(100).empty());
        engine::detail::InstallDeviceOutputs(linked);
        int notes = 0;
        for (const engine::LogLine& line : engine::Log::Lines()) {
            EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
            if (line.text.find("runs silent") == std::string::npos) continue;
            ++notes;
            EXPECT_EQ(line.text.rfind(c.why, 0), 0u) << line.text;
        }
        EXPECT_EQ(notes, 1);
    }
}

TEST_F(AudioTest, ThroughOpenAlLoopbackTheSameClipIsHeard) {
    Audio::SetOutput(AudioOutput::Loopback, RATE);
    if (!Audio::isOpen()) GTEST_SKIP() << "OpenAL has no loopback rendering here";
    Audio::Play(ToneClip(0.25f, 0.8f), 0.5f);
    std::vector<float> out = Audio::Render(RATE / 2);
    EXPECT_NEAR(AudibleLength(out, 0.01f), 0.25f, 0.02f);
    // OpenAL spreads a centred mono source over two speakers at its own law (about -4.5 dB
    // for OpenAL Soft's stereo output): less than the clip, never much less.
    EXPECT_GT(Peak(out), 0.4f * 0.5f);
    // -4.5 dB is a factor of about 0.6, which puts the peak near 0.24; the bounds 0.2 and 0.41
    // leave room for another law.
    EXPECT_LT(Peak(out), 0.41f);
    Audio::SetSoundVolume(0);
    Audio::Play(ToneClip(0.25f, 0.8f));
    EXPECT_LT(Peak(Audio::Render(RATE / 2)), 1e-4f);
}

TEST_F(AudioTest, AMixWrittenToAWavFileHasItsLength) {
    const std::filesystem::path dir = test::UniqueTempDir("gr-audio");
    std::filesystem::create_directories(dir);
    Audio::Play(ToneClip(0.1f, 0.8f));
    const std::vector<float> out = Audio::Render(RATE / 2);
    const std::filesystem::path path = dir / "mix.wav";
    // Asserted, because file_size throws if the file is missing.
    ASSERT_TRUE(engine::WriteWav(path.string(), out, RATE));
    // 44 bytes of header, then two bytes for each sample of both channels: 11025 frames are 22050
    // samples, so 44144 bytes.
    EXPECT_EQ(std::filesystem::file_size(path), 44u + out.size() * 2);
    std::filesystem::remove_all(dir);
}

TEST(SynthTest, TheSameArgumentsGiveTheSameSamples) {
    using namespace engine::synth;
    const Envelope env{0.01f, 0.05f, 0.2f, 2};
    // Only the second argument differs in the next comparison, so it alone must change the noise,
    // while equal arguments repeat it sample for sample.
    EXPECT_EQ(Noise(RATE, 7, 3000, 200, env), Noise(RATE, 7, 3000, 200, env));
    EXPECT_NE(Noise(RATE, 7, 3000, 200, env), Noise(RATE, 8, 3000, 200, env));
    const Samples tone = Tone(RATE, Wave::Square, 900, 200, env);
    EXPECT_EQ(tone.size(), static_cast<size_t>(std::lround(env.duration() * RATE)));
    EXPECT_NEAR(Peak(tone), 1.0f, 1e-3f);
    EXPECT_LT(std::fabs(tone.back()), 1e-3f);  // the envelope ends in silence: no click
}

}  // namespace
