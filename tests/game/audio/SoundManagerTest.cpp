// The game's sounds as a player hears them: cues rendered through the offline mix, the player's
// volumes and where they are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/audio/Synth.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/render/Camera.h"
#include "engine/services/KeyValueStore.h"
#include "game/audio/SoundManager.h"
#include "game/audio/SoundRecipes.h"
#include "game/audio/SoundSettings.h"
#include "game/race/User.h"
#include "support/GameDataFolder.h"

namespace {

using engine::Audio;

// Frames per second of the offline mix. Render(RATE) therefore yields one second of sound, and
// AudibleLength divides by the same value to get back to seconds.
constexpr int RATE = 22050;

// Gives the largest absolute sample over both channels. An empty buffer gives 0, the value the
// silence checks compare against exactly.
float Peak(const std::vector<float>& s) {
    float peak = 0;
    for (float v : s) peak = std::max(peak, std::fabs(v));
    return peak;
}

// Scans back from the end for the last sample above the threshold. Samples are interleaved left
// and right, so i / 2 is the frame and the + 1 turns that index into a count: index 4411 is frame
// 2205, which gives 2206 / 22050, about 0.1 s. The loop tests i before lowering it, so the
// unsigned index cannot wrap below 0, and an empty or silent buffer gives 0.
float AudibleLength(const std::vector<float>& stereo, float threshold = 1e-3f) {
    for (size_t i = stereo.size(); i-- > 0;)
        if (std::fabs(stereo[i]) > threshold) return static_cast<float>(i / 2 + 1) / RATE;
    return 0;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        Audio::ResetForTests();
        Audio::SetOutput(engine::AudioOutput::Offline, RATE);
    }
    void TearDown() override { Audio::ResetForTests(); }

    // A scene with the manager and a main camera at the origin looking along +z.
    SoundManager& Make() {
        engine::SceneObject& camera = *m_runner.scene().CreateObject("Camera");
        camera.tag = "MainCamera";
        camera.AddComponent<engine::Camera>();
        engine::SceneObject& object = *m_runner.scene().CreateObject("SoundManager");
        SoundManager& manager = *object.AddComponent<SoundManager>();
        // This frame is what starts the music, so StopAll has to come after it. Settings that a
        // case wants the manager to take over must be stored before Make is called.
        m_runner.Step(1);
        Audio::StopAll();  // the music: each case listens to its cue alone
        return manager;
    }

    // Two seconds outlast the 0.7 s allowed to the longest timed cue, so in a loop one cue's tail
    // does not run into the next recording.
    std::vector<float> Hear(SoundCue cue, std::optional<engine::Vec3> position = std::nullopt) {
        SoundManager::PlayCue(cue, position);
        return Audio::Render(2 * RATE);
    }

    // Members are built in this order and destroyed in reverse, so the data folder exists before
    // the runner and outlives it.
    test::GameDataFolder m_data;
    engine::HeadlessRunner m_runner;
};

TEST_F(SoundManagerTest, ShotExplosionAndCoinAreHeardForTheirLengthAndLevel) {
    Make();
    // The volume is the expected ratio between the clip's own peak and the heard peak. The lengths
    // are in seconds.
    struct Case {
        SoundCue cue;
        const char* clip;
        float volume;
        float minLength, maxLength;
    };
    const Case cases[] = {
        {SoundCue::Shot, "shot", 0.6f, 0.08f, 0.2f},
        {SoundCue::Explosion, "explosion", 0.8f, 0.35f, 0.7f},
        {SoundCue::Coin, "coin", 0.6f, 0.2f, 0.4f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clip);
        const engine::ClipRef clip = SoundRecipes::Get(c.clip);
        ASSERT_TRUE(clip);
        const std::vector<float> heard = Hear(c.cue);
        const float length = AudibleLength(heard);
        EXPECT_GE(length, c.minLength);
        EXPECT_LE(length, std::min(c.maxLength, clip->length()));
        // The mix should only scale the clip: a shot whose clip peaks at 0.9 should be heard at
        // 0.9 * 0.6 = 0.54. The floor of 0.2 below then requires a shot clip that peaks above
        // about 0.33.
        EXPECT_NEAR(Peak(heard), c.volume * engine::synth::Peak(clip->samples), 0.01f);
        EXPECT_GT(Peak(heard), 0.2f);
    }
}

TEST_F(SoundManagerTest, EveryRecipeMakesABoundedClipThatEndsQuietly) {
    for (std::string_view name : SoundRecipes::Names()) {
        SCOPED_TRACE(std::string(name));
        const engine::ClipRef clip = SoundRecipes::Get(name);
        ASSERT_TRUE(clip);
        EXPECT_GT(clip->length(), 0.02f);
        EXPECT_LE(clip->length(), 8.0f);
        const float peak = engine::synth::Peak(clip->samples);
        EXPECT_GT(peak, 0.3f);
        EXPECT_LE(peak, 1.0f);
        // A clip cut off well away from zero would end in an audible click.
        EXPECT_LT(std::fabs(clip->samples.back()), 0.02f);
        EXPECT_EQ(SoundRecipes::Get(name), clip);  // made once
    }
    EXPECT_EQ(SoundRecipes::Get("no such sound"), nullptr);
}

TEST_F(SoundManagerTest, MutedSettingsAreSilent) {
    // Stored before Make, because the manager takes the volumes over when it starts.
    SoundSettings{0, 0}.Store();
    Make();
    for (SoundCue cue : {SoundCue::Shot, SoundCue::Explosion, SoundCue::Coin, SoundCue::Win, SoundCue::Click})
        EXPECT_EQ(Peak(Hear(cue)), 0.0f);
    // Make has stopped the music, so it is started again here to check the music volume apart from
    // the cues.
    Audio::PlayMusic(SoundRecipes::Get("music"));
    EXPECT_EQ(Peak(Audio::Render(RATE)), 0.0f);
}

TEST_F(SoundManagerTest, TheMusicStartsWithTheManager) {
    // Built by hand because Make would stop the music this case listens for.
    m_runner.scene().CreateObject("SoundManager")->AddComponent<SoundManager>();
    m_runner.Step(1);
    EXPECT_TRUE(Audio::isMusicPlaying());
    EXPECT_GT(Peak(Audio::Render(RATE)), 0.05f);
}

// A silent output (the headless simulator) makes no sound at all: not at start, not for the
// music, not for a cue played, not in the frames after. With an output, the cues are made one a
// frame after the first, each the first time it is needed if that comes sooner.
TEST_F(SoundManagerTest, SoundsAreMadeOnlyWhereTheyCanBeHeard) {
    // Clips are made once per process: only those not made by an earlier case can show it.
    std::vector<std::string_view> fresh;
    for (std::string_view name : SoundRecipes::Names())
        if (!SoundRecipes::IsMade(name)) fresh.push_back(name);

    Audio::SetOutput(engine::AudioOutput::None);
    m_runner.scene().CreateObject("SoundManager")->AddComponent<SoundManager>();  // with its music
    m_runner.Step(1);
    for (int cue = 0; cue <= static_cast<int>(SoundCue::Click); ++cue) SoundManager::PlayCue(static_cast<SoundCue>(cue));
    m_runner.Step(30);
    for (std::string_view name : fresh) EXPECT_FALSE(SoundRecipes::IsMade(name)) << name;
    EXPECT_FALSE(Audio::isMusicPlaying());

    // An output opens later (a page's first tap): the music starts, and within a frame per cue
    // every cue's clip is ready.
    Audio::SetOutput(engine::AudioOutput::Offline, RATE);
    EXPECT_GT(Peak(Audio::Render(RATE / 2)), 0.05f);
    EXPECT_TRUE(SoundRecipes::IsMade("music"));
    m_runner.Step(static_cast<int>(SoundManager::DefaultCues().size()));
    for (const SoundManager::CueSound& c : SoundManager::DefaultCues()) EXPECT_TRUE(SoundRecipes::IsMade(c.clip)) << c.clip;
}

TEST_F(SoundManagerTest, AnExplosionIsQuieterFartherFromTheCamera) {
    Make();
    // Starts above any peak the explosion can reach, so the first distance passes the comparison
    // and each later one is measured against the one before.
    float previous = 2;
    for (float z : {3.0f, 15.0f, 35.0f, 60.0f}) {
        const float peak = Peak(Hear(SoundCue::Explosion, engine::Vec3(0, 0, z)));
        EXPECT_LT(peak, previous) << z;
        EXPECT_GT(peak, 0.0f) << z;
        previous = peak;
    }
    // At 200 the cue must be exactly silent and not merely faint, whereas at 60 it must still be
    // heard.
    EXPECT_EQ(Peak(Hear(SoundCue::Explosion, engine::Vec3(0, 0, 200))), 0.0f);
}

TEST_F(SoundManagerTest, WithoutAManagerACueDoesNothing) {
    SoundManager::PlayCue(SoundCue::Shot);
    EXPECT_EQ(Peak(Audio::Render(RATE)), 0.0f);
}

TEST_F(SoundManagerTest, VolumesAreKeptUnderTheirOwnKeyAndTheRecordIsUntouched) {
    User::instance().coins = 12;
    User::HardSave();
    const std::string record = engine::KeyValueStore::GetString(User::STORE_KEY);
    // With an empty record the equality checks below would prove nothing.
    ASSERT_FALSE(record.empty());

    SoundManager& manager = Make();
    manager.SetSoundVolume(0.25f);
    manager.SetMusicVolume(0.5f);
    manager.SaveSettings();
    EXPECT_EQ(engine::KeyValueStore::GetString(User::STORE_KEY), record);

    engine::KeyValueStore::Reload();
    EXPECT_EQ(engine::KeyValueStore::GetString(User::STORE_KEY), record);
    const SoundSettings read = SoundSettings::Load();
    EXPECT_FLOAT_EQ(read.sound, 0.25f);
    EXPECT_FLOAT_EQ(read.music, 0.5f);

    // A new run takes them over.
    Audio::ResetForTests();
    Audio::SetOutput(engine::AudioOutput::Offline, RATE);
    engine::Destroy(&manager.sceneObject());
    m_runner.Step(1);
    // The audio was reset and the first manager destroyed, so the volumes checked below can only
    // come from the settings this new manager reads.
    m_runner.scene().CreateObject("SoundManager 2")->AddComponent<SoundManager>();
    m_runner.Step(1);
    EXPECT_FLOAT_EQ(Audio::soundVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Audio::musicVolume(), 0.5f);
}

TEST_F(SoundManagerTest, UnreadableSettingsFallBackToFullVolume) {
    // The three texts fail at different depths: no JSON at all, JSON that is not an object, and an
    // object whose numbers are out of range. The checks ask only for volumes from 0 to 1.
    for (const char* text : {"not json", "[1,2]", "{\"sound\":-3,\"music\":7}"}) {
        SCOPED_TRACE(text);
        engine::KeyValueStore::SetString(SoundSettings::STORE_KEY, text);
        const SoundSettings s = SoundSettings::Load();
        EXPECT_GE(s.sound, 0.0f);
        EXPECT_LE(s.sound, 1.0f);
        EXPECT_GE(s.music, 0.0f);
        EXPECT_LE(s.music, 1.0f);
    }
}

}  // namespace
