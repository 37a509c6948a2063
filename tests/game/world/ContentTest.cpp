// Level objects as designers author them: a template with a bomb wired through its listener's
// onHit, a wall, a controller, pieces set free, a door, a prop that blows up and the effects.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "WorldFixture.h"
#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/content/Instantiate.h"
#include "game/world/Bomb.h"
#include "game/world/DoorAnimatorController.h"
#include "game/world/ExplosionOnHitAndDelayedDestroy.h"
#include "game/world/HitListenerController.h"
#include "game/world/Wall.h"
#include "support/TempDir.h"

namespace world_test {
namespace {

// A small level is written as JSON, loaded as a template, instantiated and set off by one direct
// hit on the bomb's listener. That hit reaches the other objects in two ways: authored onHit calls
// for the pieces and the door, and the blast itself for the wall and the crate. The fixture serves
// the files from a temporary folder through the shared asset database. Loaded values are checked
// before the hit, which separates a loading failure from a wrong reaction.
constexpr const char* LEVEL_BIT = R"({
  "name": "Level bit",
  "children": [
    {"name": "Pools", "components": [{"type": "PoolManager"}]},
    {"name": "Effects", "components": [{"type": "EffectManager", "effectPrefabs": [
      {"effectType": "BigExplosion", "prefab": {"asset": "templates/fx.json"}}]}]},
    {"name": "Bomb", "id": "bomb", "components": [
      {"type": "HitListener", "oneHit": true, "receiveNonBulletHit": true, "onHit": [
        {"target": {"ref": "bomb", "component": "Bomb"}, "method": "Explode"},
        {"target": {"ref": "pieces", "component": "RigidbodyModifier"}, "method": "DisableKinematics"},
        {"target": {"ref": "door", "component": "DoorAnimatorController"}, "method": "Open"}]},
      {"type": "Bomb", "effectType": "BigExplosion", "range": 3, "force": 12}]},
    {"name": "Wall", "position": [2, 0, 0],
     "components": [{"type": "Wall", "fullWall": {"ref": "full"}, "breakedWall": {"ref": "broken"}}],
     "children": [
       {"name": "Full", "id": "full", "components": [
         {"type": "HitListener", "receiveNonBulletHit": true, "hitCount": 2, "switchValue": true},
         {"type": "HitListenerController", "enableOnHit": [{"ref": "flag"}], "disableOnHit": [{"ref": "sign"}]}]},
       {"name": "Broken", "id": "broken", "active": false}]},
    {"name": "Flag", "id": "flag", "active": false},
    {"name": "Sign", "id": "sign"},
    {"name": "Pieces", "id": "pieces", "position": [0, 0, -30], "components": [{"type": "RigidbodyModifier"}],
     "children": [{"name": "Piece", "components": [
       {"type": "Rigidbody", "isKinematic": true, "useGravity": false}, {"type": "SphereCollider", "radius": 0.1}]}]},
    {"name": "Door", "id": "door", "position": [0, 0, 30],
     "components": [{"type": "Animator"}, {"type": "DoorAnimatorController"}]},
    {"name": "Crate", "position": [-1, 0, 0], "components": [
      {"type": "Rigidbody", "useGravity": false}, {"type": "SphereCollider", "radius": 0.1}, {"type": "PhysicsObject"}]},
    {"name": "Barrel", "position": [0, 0, 60], "components": [
      {"type": "ExplosionOnHitAndDelayedDestroy", "effectType": "BigExplosion", "destroyDelayTime": 0.25}]}
  ]})";

class AuthoredLevelObjects : public WorldTest {
protected:
    std::filesystem::path folder;
    std::string previousRoot;

    void SetUp() override {
        WorldTest::SetUp();
        folder = test::UniqueTempDir("gr-world-content");
        std::filesystem::create_directories(folder / "templates");
        // The database is shared by the whole process, so its root has to be read before SetRoot
        // replaces it. TearDown puts it back for the tests that follow.
        previousRoot = engine::AssetDatabase::Get().root();
        engine::AssetDatabase::Get().SetRoot(folder.string());
    }
    void TearDown() override {
        // The root is switched back before the folder is deleted, so the database does not point
        // at a missing folder.
        engine::AssetDatabase::Get().SetRoot(previousRoot);
        std::filesystem::remove_all(folder);
    }
    // Writes the JSON below the temporary root and loads it by the same relative name. Each
    // loading error becomes a test failure, but not a fatal one, so callers still have to check
    // the result for null.
    const SceneObject* Load(const std::string& file, const std::string& json) {
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // LoadTemplate reads the file.
        std::ofstream(folder / file) << json;
        // Errors left from an earlier load would otherwise be reported against this file.
        engine::AssetDatabase::Get().ClearErrors();
        const SceneObject* t = engine::AssetDatabase::Get().LoadTemplate(file);
        for (auto& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;
        return t;
    }
    // Looks at direct children only and returns the first with the name. Inactive children count
    // too, which is how the flag and the broken wall are found before they are switched on. A
    // missing name records a failure and gives null.
    static SceneObject* Child(SceneObject* root, const std::string& name) {
        for (const auto& c : root->children())
            if (c->name == name) return c.get();
        ADD_FAILURE() << "no child " << name;
        return nullptr;
    }
};

TEST_F(AuthoredLevelObjects, ABombWiredThroughItsListenerSetsOffTheWholeTemplate) {
    // The level's effect entry refers to this template as an asset, so its file is put in place
    // first.
    ASSERT_NE(Load("templates/fx.json", R"({"name": "Big Effect"})"), nullptr);
    const SceneObject* tmpl = Load("templates/t.json", LEVEL_BIT);
    ASSERT_NE(tmpl, nullptr);
    SceneObject* level = engine::Instantiate(*tmpl);
    ASSERT_NE(level, nullptr);

    auto* bomb = Child(level, "Bomb")->GetComponent<Bomb>();
    auto* bombListener = Child(level, "Bomb")->GetComponent<HitListener>();
    SceneObject* wall = Child(level, "Wall");
    // The wall object has no listener of its own; this finds the one on its "Full" child.
    auto* wallListener = wall->GetComponentInChildren<HitListener>();
    auto* piece = Child(level, "Pieces")->GetComponentInChildren<engine::Rigidbody>();
    auto* door = Child(level, "Door")->GetComponent<engine::Animator>();
    auto* crate = Child(level, "Crate")->GetComponent<PhysicsObject>();
    auto* barrel = Child(level, "Barrel")->GetComponent<ExplosionOnHitAndDelayedDestroy>();
    ASSERT_TRUE(bomb && bombListener && wallListener && piece && door && crate && barrel);
    EXPECT_EQ(bomb->effectType, EffectType::BigExplosion);
    EXPECT_FLOAT_EQ(bomb->range, 3);
    EXPECT_FLOAT_EQ(bomb->force, 12);
    EXPECT_TRUE(bombListener->oneHit);
    EXPECT_EQ(wallListener->hitCount, 2);
    EXPECT_TRUE(wallListener->switchValue);
    EXPECT_FLOAT_EQ(barrel->destroyDelayTime, 0.25f);
    EXPECT_EQ(barrel->effectType, EffectType::BigExplosion);
    ASSERT_NE(EffectManager::instance.get(), nullptr);
    ASSERT_EQ(EffectManager::instance->effectPrefabs.size(), 1u);
    // These two checks fix the starting state: without them, the opposite values after the hit
    // would not prove that the authored calls ran.
    EXPECT_TRUE(piece->isKinematic);
    EXPECT_FALSE(door->GetBool(DoorAnimatorController::OPENED));

    // The bomb's range is 3. The wall at 2 and the crate at 1 are inside it, while the pieces and
    // the door are 30 away and the barrel 60. What happens to the pieces and the door can
    // therefore come only from the calls wired to onHit.
    bombListener->ReceiveDirectHit(engine::Collision{});
    // The crate's push turns into velocity only in a physics step.
    Steps(1);

    EXPECT_TRUE(bomb->exploded);
    EXPECT_FALSE(piece->isKinematic);
    EXPECT_TRUE(door->GetBool(DoorAnimatorController::OPENED));
    EXPECT_FALSE(Child(wall, "Full")->activeSelf()) << "the wall broke";
    EXPECT_TRUE(Child(wall, "Broken")->activeSelf());
    EXPECT_TRUE(Child(level, "Flag")->activeSelf());
    EXPECT_FALSE(Child(level, "Sign")->activeSelf());
    // The crate is at x = -1, a third of the range away, so it gets 12 * (1 - 1/3) = 8 of the
    // force, mostly towards negative x.
    EXPECT_LT(crate->rigidbody->velocity().x, 0) << "pushed away from the bomb";
    // The map holds the instances currently handed out. This has to be checked before the barrel
    // is hit, because the barrel raises a big effect of its own.
    EXPECT_EQ(PoolManager::instance->prefabsByInstances.size(), 1u) << "one big effect";

    // The barrel has no listener, so it is hit by a direct call. Three frames of 0.1 make 0.3,
    // just past its delay of 0.25.
    barrel->OnHit();
    engine.Step(3, 0.1f);
    EXPECT_FALSE(barrel->sceneObject().activeSelf());
}

// The door's listener refers to the door's own id. The call must land on the controller of the
// live copy, since it is the copy's animator that is checked.
TEST_F(AuthoredLevelObjects, TheDoorAnimatorClosesThroughAnAuthoredCall) {
    const SceneObject* tmpl = Load("templates/door.json", R"({
      "name": "Door", "id": "door",
      "components": [
        {"type": "Animator"}, {"type": "DoorAnimatorController"},
        {"type": "HitListener", "onHit": [{"target": {"ref": "door", "component": "DoorAnimatorController"}, "method": "Close"}]}
      ]})");
    ASSERT_NE(tmpl, nullptr);
    SceneObject* door = engine::Instantiate(*tmpl);
    // Opening first gives the authored Close something to change; on a door that was already
    // closed the last check would pass without it.
    door->GetComponent<DoorAnimatorController>()->Open();
    ASSERT_TRUE(door->GetComponent<engine::Animator>()->GetBool(DoorAnimatorController::OPENED));
    door->GetComponent<HitListener>()->ReceiveDirectHit(engine::Collision{});
    EXPECT_FALSE(door->GetComponent<engine::Animator>()->GetBool(DoorAnimatorController::OPENED));
}

}  // namespace
}  // namespace world_test
