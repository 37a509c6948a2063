// The simulator's view of the screen, kept from frame to frame, against a fresh look at the
// scene every frame: through a race with shots, explosions, gates opening and things switched
// off and on, the kept view must say exactly what the fresh one says.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <sstream>
#include <string>

#include "ScreenView.h"
#include "engine/audio/Audio.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/SceneFile.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "game/characters/Character.h"
#include "game/race/GameManager.h"
#include "game/shooting/ShotManager.h"
#include "engine/physics/Collider.h"
#include "game/world/HitListener.h"
#include "game/world/Obstacle.h"
#include "game/world/World.h"
#include "support/GameDataFolder.h"

namespace e2e {
namespace {

// Every field the player models read, written out so two views compare in one line and a
// difference shows what it is.
std::string Describe(const ScreenView& v) {
    std::ostringstream o;
    auto vec = [&](auto p) {
        for (int i = 0; i < p.length(); ++i) o << p[i] << ' ';
    };
    o << v.width << 'x' << v.height << " playing " << v.playing << " bonus " << v.bonus << " me " << v.haveMe << ' ';
    vec(v.me);
    vec(v.gun);
    o << "loaded " << v.gunLoaded << " arc " << v.arcDots.size() << " end " << v.arcEndShown << '\n';
    for (const SeenGate& g : v.gates) {
        o << "gate ";
        vec(g.world);
        vec(g.screen);
        o << g.open << '\n';
    }
    for (const SeenThing& t : v.things) {
        o << "thing " << static_cast<int>(t.kind) << ' ' << t.id << ' ';
        vec(t.world);
        vec(t.screen);
        o << t.lit << ' ' << t.gate << ' ' << t.value << '\n';
    }
    return o.str();
}

class ScreenWatchRun : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Audio::SetOutput(engine::AudioOutput::None);
        engine::AssetDatabase::Get().Clear();
        engine::AssetDatabase::Get().ClearErrors();
        m_runner = std::make_unique<engine::HeadlessRunner>();  // a phone's screen, as the simulator has
        ASSERT_TRUE(engine::LoadSceneFile(m_runner->scene(), "scenes/game.json"));
        m_runner->Step(1);
        gm = GameManager::instance.get();
        ASSERT_TRUE(gm);
    }
    void TearDown() override {
        m_runner.reset();
        engine::Audio::ResetForTests();
    }

    // The kept view against a fresh one, now.
    void Compare(const char* when) {
        ScreenView a, b;
        kept.Capture(m_runner->scene(), a);
        ScreenWatch fresh;
        fresh.Capture(m_runner->scene(), b);
        ASSERT_EQ(Describe(a), Describe(b)) << when << ", frame " << frames;
        ASSERT_NO_FATAL_FAILURE(CheckPoses(a, when));
        things += static_cast<int>(a.things.size());
        gatesSeen += static_cast<int>(a.gates.size());
        if (a.bonus) ++bonusFrames;
    }
    // Where things stand, worked out the plain way (each pose read on its own, the colliders
    // listed by the scene itself), against what the view says: both looks above share their
    // shortcuts, this does not.
    void CheckPoses(const ScreenView& v, const char* when) {
        std::ostringstream o;
        auto vec = [&](const engine::Vec3& p) { o << p.x << ' ' << p.y << ' ' << p.z; };
        if (v.haveMe && gm->player && !(v.me == gm->player->transform().position())) {
            o << "me at ";
            vec(v.me);
            o << ", its racer at ";
            vec(gm->player->transform().position());
            FAIL() << o.str() << " (" << when << ", frame " << frames << ")";
        }
        for (const SeenThing& t : v.things) {
            if (t.kind == SeenThing::Kind::Rival) {
                ASSERT_EQ(t.world, gm->ai->transform().position()) << when << ", frame " << frames;
                continue;
            }
            for (const HitListener* h : World::hitListeners) {
                if (reinterpret_cast<uintptr_t>(h) != t.id) continue;
                engine::Vec3 drawn = h->transform().position();
                for (const engine::Collider* body : h->GetComponentsInChildren<engine::Collider>(true))
                    if (body->sceneObject().activeInHierarchy()) {
                        drawn = body->transform().position();
                        break;
                    }
                if (!(t.world == drawn)) {
                    o << "'" << h->sceneObject().name << "' seen at ";
                    vec(t.world);
                    o << ", drawn at ";
                    vec(drawn);
                    FAIL() << o.str() << " (" << when << ", frame " << frames << ")";
                }
                ++listenersChecked;
            }
        }
    }

    // Steps `count` frames, comparing before each and after `each` (which may change the scene).
    void Run(int count, const char* what, const std::function<void(int)>& each = nullptr) {
        for (int i = 0; i < count; ++i, ++frames) {
            Compare(what);
            if (HasFatalFailure()) return;
            if (each) {
                each(i);
                Compare(what);
                if (HasFatalFailure()) return;
            }
            m_runner->Step(1);
        }
    }
    void Load(int level) {
        gm->LoadLevel(level);
        m_runner->Step(1);
        ASSERT_TRUE(gm->player && gm->ai);
        gm->StartGame();
        m_runner->Step(1);
    }

    GameManager* gm = nullptr;
    std::unique_ptr<engine::HeadlessRunner> m_runner;
    ScreenWatch kept;
    int frames = 0, things = 0, gatesSeen = 0, bonusFrames = 0, listenersChecked = 0;

private:
    test::GameDataFolder m_data;
};

// Shots (bullets come, explode, go), a gate switched off and on (only its activation changes),
// the rival and the targets moved by code, and the level replaced under the view mid-race.
TEST_F(ScreenWatchRun, ThroughShotsGatesAndANewLevelTheKeptViewIsWhatAFreshLookSees) {
    ASSERT_NO_FATAL_FAILURE(Load(3));
    engine::SceneObject* gate = nullptr;
    if (Obstacle* o = m_runner->scene().FindObjectOfType<Obstacle>()) gate = &o->sceneObject();
    ASSERT_NE(gate, nullptr) << "level 3 has no gate";
    Run(400, "racing level 3", [&](int i) {
        if (i % 40 == 20) {
            const engine::Vec3 at = gm->player->transform().position() + engine::Vec3(0, 0, 12);
            ShotManager::instance->ShotAt(*gm->player, at);
        }
        if (i == 90 || i == 150) gate->SetActive(i == 150);
        // Moved by code between two frames: the look must see the new poses, down the chain.
        if (i == 120 || i == 200) {
            for (HitListener* h : World::hitListeners) h->transform().Translate(engine::Vec3(0, 0, 0.125f));
            gm->ai->transform().Translate(engine::Vec3(0.25f, 0, 0));
        }
    });
    ASSERT_NO_FATAL_FAILURE(Load(4));
    Run(200, "racing level 4");
    EXPECT_GT(things, 0);
    EXPECT_GT(gatesSeen, 0);
    EXPECT_GT(listenersChecked, 0);
    // The point of keeping it: the scene is walked again only after it changed.
    EXPECT_LT(kept.walks(), frames / 2);
}

// The rival held, the player runs through to the bonus finale: the wheel grows in, its points
// are shot, the end window opens.
TEST_F(ScreenWatchRun, IntoTheBonusFinaleTheKeptViewIsWhatAFreshLookSees) {
    ASSERT_NO_FATAL_FAILURE(Load(1));
    gm->ai->moving = false;
    Run(60 * 40, "running to the finish", [&](int i) {
        if (gm->raceFinished && i % 30 == 0) {
            const engine::Vec3 at = gm->player->transform().position() + engine::Vec3(0, 1, 8);
            ShotManager::instance->ShotAt(*gm->player, at);
        }
    });
    EXPECT_GT(bonusFrames, 0) << "the finale was never shown";
    EXPECT_GT(things, 0);
}

}  // namespace
}  // namespace e2e
