// Camera shake: which blasts are felt, that the camera comes back to rest exactly, that a view
// change during a shake is kept, and the comfort setting under its own key.
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/core/Scene.h"
#include "engine/platform/Vibration.h"
#include "engine/services/KeyValueStore.h"
#include "game/camera/CameraShake.h"
#include "game/camera/CameraShakeSettings.h"
#include "game/race/User.h"
#include "support/GameDataFolder.h"

using namespace engine;

namespace {

constexpr float DT = 1.0f / 60;

struct Shake : ::testing::Test {
    test::GameDataFolder data;  // before the engine: the shake reads the setting when enabled
    Engine e;
    SceneObject* rig = e.scene().CreateObject("Rig");
    SceneObject* camera = rig->CreateChild("Camera");
    CameraShake* shake = nullptr;
    const Vec3 rest{0, 4, -6};

    void SetUp() override {
        rig->transform().SetLocalPosition({10, 0, 50});
        camera->transform().SetLocalPosition(rest);
        shake = camera->AddComponent<CameraShake>();
        e.Step(1, DT);
    }
    Vec3 Local() const { return camera->transform().localPosition(); }
    /// The largest distance from `from` over `frames` frames.
    float Swing(int frames, Vec3 from) {
        float most = 0;
        for (int i = 0; i < frames; ++i) {
            e.Step(1, DT);
            most = std::max(most, Distance(Local(), from));
        }
        return most;
    }
};

TEST_F(Shake, NearBlastsShakeByRangeAndDistanceAndTheCameraComesBackExactly) {
    const Vec3 eye = camera->transform().position();
    struct Case {
        Vec3 offset;  // of the blast from the camera
        float range;
        bool felt;
    };
    const Case cases[] = {
        {{0, -4, 6}, 3, true},      // a full blast near the player
        {{0, -4, 6}, 0.5f, true},   // a small one, weaker
        {{0, 0, 13.5f}, 3, false},  // past range + reach
        {{0, 0, 1}, 0, false},      // no range, no blast
    };
    float fullSwing = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.range);
        CameraShake::Explosion(eye + c.offset, c.range);
        const float swing = Swing(6, rest);
        if (!c.felt) {
            EXPECT_EQ(swing, 0.0f);
            continue;
        }
        EXPECT_GT(swing, 0.01f);
        EXPECT_LE(swing, shake->amplitude * 1.3f);
        if (fullSwing == 0)
            fullSwing = swing;
        else
            EXPECT_LT(swing, fullSwing);
        Swing(static_cast<int>(shake->duration / DT) + 2, rest);
        EXPECT_FALSE(shake->IsShaking());
        EXPECT_EQ(Local(), rest) << "back to rest to the bit";
    }
}

TEST_F(Shake, OnlyABlastNearThePlayerBuzzesThePhoneOnceAndTheComfortSettingStopsIt) {
    // A second camera near the first: one blast is still one pulse.
    SceneObject* other = rig->CreateChild("Other Camera");
    other->transform().SetLocalPosition(rest + Vec3(0.5f, 0, 0));
    other->AddComponent<CameraShake>();
    e.Step(1, DT);
    const Vec3 eye = camera->transform().position();
    struct Case {
        Vec3 offset;  // of the blast from the camera
        float range;
        int pulses;
    };
    const Case cases[] = {
        {{0, -4, 6}, 3, 1},         // at the player's feet
        {{3, -4, 16}, 3, 0},        // at the rival, well ahead: felt as a shake only
        {{0, -4, 6}, 0.3f, 0},      // a puff at the player's feet
        {{0, 0, 13.5f}, 3, 0},      // not felt at all
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.offset.z << " " << c.range);
        ResetVibrationRequestsForTests();
        CameraShake::Explosion(eye + c.offset, c.range);
        EXPECT_EQ(VibrationRequests(), c.pulses);
    }
    CameraShakeSettings{false}.Store();
    for (CameraShake* s : e.scene().FindObjectsOfType<CameraShake>()) s->ReloadSettings();
    ResetVibrationRequestsForTests();
    CameraShake::Explosion(eye + Vec3(0, -4, 6), 3);
    EXPECT_EQ(VibrationRequests(), 0);
}

TEST_F(Shake, AViewChangeDuringAShakeBecomesTheNewRest) {
    CameraShake::Explosion(camera->transform().position(), 3);
    e.Step(3, DT);
    const Vec3 moved{1, 2, 3};
    camera->transform().SetLocalPosition(moved);  // what a view change writes between frames
    Swing(static_cast<int>(shake->duration / DT) + 2, moved);
    EXPECT_EQ(Local(), moved);
}

TEST_F(Shake, TheComfortSettingTurnsItOffUnderItsOwnKeyAndLeavesTheRecordAlone) {
    KeyValueStore::SetString(User::STORE_KEY, R"({"coins":7})");
    const std::string record = KeyValueStore::GetString(User::STORE_KEY);
    CameraShakeSettings{false}.Store();
    EXPECT_EQ(KeyValueStore::GetString(User::STORE_KEY), record);
    ASSERT_TRUE(KeyValueStore::Save());
    KeyValueStore::Reload();
    EXPECT_FALSE(CameraShakeSettings::Load().enabled);
    EXPECT_EQ(KeyValueStore::GetString(User::STORE_KEY), record);

    shake->ReloadSettings();
    CameraShake::Explosion(camera->transform().position(), 3);
    EXPECT_EQ(Swing(6, rest), 0.0f);

    for (const char* unreadable : {"", "not json", "[1]", R"({"enabled":"no"})"}) {
        KeyValueStore::SetString(CameraShakeSettings::STORE_KEY, unreadable);
        EXPECT_TRUE(CameraShakeSettings::Load().enabled) << unreadable;
    }
}

TEST_F(Shake, ADisabledShakeIsNotReachedAndPutsTheCameraBack) {
    CameraShake::Explosion(camera->transform().position(), 3);
    e.Step(2, DT);
    ASSERT_NE(Local(), rest);
    shake->SetEnabled(false);
    EXPECT_EQ(Local(), rest);
    CameraShake::Explosion(camera->transform().position(), 3);
    EXPECT_EQ(Swing(6, rest), 0.0f);
}

}  // namespace
