// The shipped effect entries of the game scene: an explosion's burst, raised through
// World::CreateExplosion, throws its sparks out to the blast's range (an explosion without a
// range keeps the template's own size); every effect plays to its end and then returns itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <string>

#include "WorldFixture.h"
#include "engine/anim/ClipPlayer.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/FieldCodec.h"
#include "engine/core/Transform.h"
#include "e2e/ShippedContent.h"

namespace world_test {
namespace {

/// The scene's effect manager entries with their templates loaded from the shipped assets.
std::vector<EffectManager::EffectData> ShippedEntries() {
    std::vector<EffectManager::EffectData> out;
    // The paths here are relative to the asset roots, so SetUp points the AssetDatabase at the
    // shipped assets before it calls this.
    const nlohmann::json scene = e2e::ReadJson("scenes/game.json");
    for (const auto& object : scene["objects"])
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "EffectManager")
                for (const auto& entry : component["effectPrefabs"]) {
                    EffectManager::EffectData data;
                    const std::string type = entry["effectType"].get<std::string>();
                    // The scene stores the type by name, so it is matched against the name of each
                    // enum value from 0 to 7. A name that matches none leaves effectType as
                    // EffectData starts it, and the entry is still added.
                    for (int v = 0; v < 8; ++v) {
                        if (engine::EnumName(static_cast<EffectType>(v)) == type)
                            data.effectType = static_cast<EffectType>(v);
                    }
                    data.prefab = const_cast<SceneObject*>(
                        engine::AssetDatabase::Get().LoadTemplate(entry["prefab"]["asset"].get<std::string>()));
                    // An entry without a radius reads as 0, which the range test rejects for both
                    // explosion types.
                    data.radius = entry.value("radius", 0.0f);
                    out.push_back(data);
                }
    return out;
}

class ShippedEffectTest : public WorldTest {
protected:
    std::string previousRoot;
    EffectManager* effects = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        // The database is shared by the whole process and outlives the test, so its root is kept
        // here for TearDown to put back.
        previousRoot = engine::AssetDatabase::Get().root();
        engine::AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        Make("Pools")->AddComponent<PoolManager>();
        effects = Make("Effects")->AddComponent<EffectManager>();
        effects->effectPrefabs = ShippedEntries();
    }
    void TearDown() override { engine::AssetDatabase::Get().SetRoot(previousRoot); }

    /// The farthest any spark of `effect` gets from `centre` while the copy is out.
    float Reach(const SceneObject& effect, Vec3 centre) {
        // ASSERT_NE cannot be used in a function that returns a value, so the null check is
        // written out after the EXPECT.
        const engine::Transform* sparks = effect.transform().FindPath("Look/Sparks");
        EXPECT_NE(sparks, nullptr);
        if (!sparks) return 0;
        float reach = 0;
        // The pose is measured before each step, so the one the copy starts with counts too. The
        // loop ends only when the copy deactivates itself.
        while (effect.activeSelf()) {
            for (int i = 0; i < sparks->childCount(); ++i)
                reach = std::max(reach, engine::Distance(sparks->GetChild(i)->position(), centre));
            Steps(1);
        }
        return reach;
    }
};

TEST_F(ShippedEffectTest, TheSparksOfABurstReachTheRangeOfItsExplosion) {
    for (EffectType type : {EffectType::Explosion, EffectType::BigExplosion}) {
        const auto entry = std::find_if(effects->effectPrefabs.begin(), effects->effectPrefabs.end(),
                                        [type](const auto& e) { return e.effectType == type; });
        // Checked before the iterator is dereferenced below.
        ASSERT_NE(entry, effects->effectPrefabs.end()) << engine::EnumName(type);
        ASSERT_NE(entry->prefab.get(), nullptr);
        EXPECT_GT(entry->radius, 0) << engine::EnumName(type) << " is sized by its range";
    }
    struct Case {
        EffectType type;
        float range;
        float reach;  // 0: the template's own size
    };
    // In this order, so that a copy sized for a wide blast is handed out again for a small one.
    const Case cases[] = {{EffectType::Explosion, 3, 3},   {EffectType::Explosion, 1, 1},
                          {EffectType::Explosion, 4, 4},   {EffectType::Explosion, 0, 0},
                          {EffectType::BigExplosion, 5, 5}, {EffectType::BigExplosion, 0, 0},
                          {EffectType::BigExplosion, 1.5f, 1.5f}};
    std::map<EffectType, const SceneObject*> copies;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(engine::EnumName(c.type)) + " of range " + std::to_string(c.range));
        // c is a reference into the array, so the subtraction gives its index: the third case is
        // centred at z = 20, and the blasts lie 10 units apart.
        const Vec3 centre(0, 1, 10.0f * static_cast<float>(&c - cases));
        World::CreateExplosion(centre, c.range, 0, c.type, nullptr, nullptr);
        // Reach ran the previous copy until it was inactive, so a single entry means the old copy
        // has left the map and begin() below is the new one.
        ASSERT_EQ(PoolManager::instance->prefabsByInstances.size(), 1u) << "the last copy went back";
        SceneObject* effect = PoolManager::instance->prefabsByInstances.begin()->second.copy.get();
        ASSERT_NE(effect, nullptr);
        // The first case of a type only records its copy. Later ones must get that same object, so
        // a size left over from range 3 would show at range 1 as a reach of 3.
        if (copies.contains(c.type)) {
            EXPECT_EQ(effect, copies[c.type]) << "the same copy again";
        }
        copies[c.type] = effect;
        const float expected = c.reach > 0 ? c.reach : effect->transform().localScale().x;
        // The tolerance is 2 % of the expected reach: range 5 accepts 4.9 to 5.1. Reach sees one
        // pose per step, so a peak between two steps is missed.
        EXPECT_NEAR(Reach(*effect, centre), expected, 0.02f * expected);
    }
}

TEST_F(ShippedEffectTest, EveryEffectPlaysItsClipToTheEndAndThenGoesBackToThePool) {
    for (EffectType type : {EffectType::Explosion, EffectType::BigExplosion, EffectType::CoinPop}) {
        SCOPED_TRACE(engine::EnumName(type));
        SceneObject* effect = effects->CreateEffect(type, {0, 1, 0});
        ASSERT_NE(effect, nullptr);
        auto* clip = effect->GetComponent<engine::ClipPlayer>();
        ASSERT_TRUE(clip && clip->clip);
        float outFor = 0;
        // The limit of 5 simulated seconds, about 250 steps, makes an effect that never returns
        // fail below instead of hanging the test.
        while (effect->activeSelf() && outFor < 5) {
            // A finished clip is accepted as well, because the copy may still be out for a moment
            // after its clip ends.
            ASSERT_TRUE(clip->isPlaying() || clip->clip->IsFinished(clip->time())) << "at " << outFor;
            Steps(1);
            outFor += STEP;
        }
        EXPECT_FALSE(effect->activeSelf()) << "returned by itself";
        // The copy may go back in the very step that completes the clip, so its time is allowed to
        // be one step short. Clip time advances by STEP times the speed: 0.04 at speed 2.
        EXPECT_TRUE(clip->clip->IsFinished(clip->time() + STEP * clip->speed)) << "not cut short";
        // Dividing by the speed turns clip length into simulated seconds. A clip of length 1 at
        // speed 2 must be back in under 0.75 s.
        EXPECT_LT(outFor, clip->clip->length / clip->speed + 0.25f) << "not left lingering";
        // Being inactive is not enough: the pool must also have dropped the copy from its map of
        // those handed out.
        EXPECT_TRUE(PoolManager::instance->prefabsByInstances.empty());
    }
}

}  // namespace
}  // namespace world_test
