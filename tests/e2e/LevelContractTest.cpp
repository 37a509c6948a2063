// The level validator: every shipped level is listed in the game scene and keeps the level
// template contract the race manager and the racers rely on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ShippedContent.h"
#include "engine/anim/Animator.h"
#include "engine/content/Instantiate.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/Character.h"
#include "game/race/LevelLayout.h"
#include "game/race/LevelValidator.h"

namespace e2e {
namespace {

using engine::SceneObject;
using engine::Vec3;

struct GroundBox {
    Vec3 min, max;
};

// World bounds of the ground boxes (the course is authored without rotated ground).
std::vector<GroundBox> GroundBoxes(const SceneObject& root, int groundLayer) {
    std::vector<GroundBox> out;
    for (auto* box : root.GetComponentsInChildren<engine::BoxCollider>(true)) {
        const SceneObject& o = box->sceneObject();
        if (o.layer() != groundLayer || box->isTrigger() || !o.activeInHierarchy()) continue;
        const Vec3 scale = o.transform().lossyScale();
        const Vec3 center = o.transform().TransformPoint(box->center());
        const Vec3 half = engine::Scale(box->size(), scale) * 0.5f;
        out.push_back({center - half, center + half});
    }
    return out;
}

// Whether some ground box lies under the point with its top within `drop` below it.
bool GroundUnder(const std::vector<GroundBox>& boxes, Vec3 p, float drop) {
    return std::any_of(boxes.begin(), boxes.end(), [&](const GroundBox& b) {
        return p.x >= b.min.x && p.x <= b.max.x && p.z >= b.min.z && p.z <= b.max.z &&
               b.max.y <= p.y + 1e-3f && b.max.y >= p.y - drop;
    });
}

class ShippedLevel : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        ApplySceneLayers();
        engine::AssetDatabase::Get().Clear();
        engine::AssetDatabase::Get().ClearErrors();
    }
};

TEST(ShippedLevels, EveryLevelFileIsListedInTheGameScene) {
    std::vector<std::string> listed = SceneLevels();
    ASSERT_FALSE(listed.empty()) << "GameManager.levels is empty";
    for (const std::string& file : ShippedLevelFiles())
        EXPECT_NE(std::find(listed.begin(), listed.end(), file), listed.end())
            << file << " is not in GameManager.levels";
}

// The list is read when the test runs, not when it is built: a level a designer adds to the scene
// is checked by the next scripts/test with no other edit.
TEST(ListedLevels, EveryLevelTheGameSceneListsPassesTheLevelCheck) {
    engine::Log::SetEcho(false);
    ApplySceneLayers();
    engine::AssetDatabase::Get().Clear();
    engine::AssetDatabase::Get().ClearErrors();
    const std::vector<std::string> listed = SceneLevels();
    ASSERT_FALSE(listed.empty()) << "GameManager.levels is empty";
    for (const std::string& path : listed) {
        SCOPED_TRACE(path);
        for (const std::string& problem : LevelValidator::CheckFile(path)) ADD_FAILURE() << problem;
    }
    engine::Log::SetEcho(true);
}

TEST_P(ShippedLevel, KeepsTheTemplateContract) {
    const std::string path = GetParam();
    const SceneObject* root = engine::AssetDatabase::Get().LoadTemplate(path);
    ASSERT_NE(root, nullptr) << path;
    for (const std::string& e : engine::AssetDatabase::Get().errors()) ADD_FAILURE() << e;

    // The four lane markers, direct children of the root.
    const engine::Transform* markers[4] = {};
    for (int i = 0; i < 4; ++i) {
        markers[i] = root->transform().FindChild(LevelLayout::MARKERS[i]);
        EXPECT_NE(markers[i], nullptr) << path << ": no direct child \"" << LevelLayout::MARKERS[i] << "\"";
    }
    if (!markers[0] || !markers[1] || !markers[2] || !markers[3]) return;
    const float playerBegin = markers[0]->position().z, playerEnd = markers[1]->position().z;
    const float aiBegin = markers[2]->position().z, aiEnd = markers[3]->position().z;
    EXPECT_NE(playerBegin, playerEnd) << path << ": the player's lane has no length";
    EXPECT_NE(aiBegin, aiEnd) << path << ": the opponent's lane has no length";

    // The racers: the first tagged "Player" and the first other one, as the race manager picks.
    const auto [player, ai] = LevelLayout::FindRacers(*root);
    ASSERT_NE(player, nullptr) << path << ": no racer tagged Player";
    ASSERT_NE(ai, nullptr) << path << ": no opponent";

    const int groundLayer = engine::Layers::NameToLayer("Ground");
    ASSERT_GE(groundLayer, 0);
    const std::vector<GroundBox> ground = GroundBoxes(*root, groundLayer);
    ASSERT_FALSE(ground.empty()) << path << ": no ground on the Ground layer";

    for (Character* c : {player, ai}) {
        const SceneObject& o = c->sceneObject();
        const std::string who = path + ": " + o.name;
        auto* body = o.GetComponent<engine::Rigidbody>();
        ASSERT_NE(body, nullptr) << who << ": no rigid body on the racer's own object";
        EXPECT_TRUE(engine::HasFlag(body->constraints, engine::RigidbodyConstraints::FreezeRotation)) << who;
        EXPECT_FALSE(body->isKinematic) << who;
        bool touches = false;
        for (auto* col : o.GetComponents<engine::Collider>()) touches = touches || !col->isTrigger();
        EXPECT_TRUE(touches) << who << ": no solid collider to touch the course triggers";
        EXPECT_NE(o.GetComponentInChildren<engine::Animator>(), nullptr) << who << ": no active animator";
        EXPECT_GT(c->maxMoveSpeed, 0) << who;
        EXPECT_GT(c->moveForce, 0) << who;
        EXPECT_TRUE(c->groundLayers.Contains(groundLayer)) << who << ": ground layer not in groundLayers";
        EXPECT_FALSE(c->groundLayers.Contains(o.layer())) << who << ": a racer would stand on itself";
        const Vec3 start = o.transform().position();
        EXPECT_TRUE(GroundUnder(ground, start, 0.84f)) << who << ": not standing on ground at its start";
    }

    // Both lanes are on ground from begin to end, and the player's lane runs on past its end.
    const float runOut = playerEnd + (playerEnd > playerBegin ? 5.0f : -5.0f);
    const Vec3 p = player->sceneObject().transform().position();
    const Vec3 a = ai->sceneObject().transform().position();
    EXPECT_TRUE(GroundUnder(ground, {p.x, 0, playerEnd}, 0.84f)) << path << ": no ground at the player's end";
    EXPECT_TRUE(GroundUnder(ground, {p.x, 0, runOut}, 0.84f)) << path << ": no run-out past the player's end";
    EXPECT_TRUE(GroundUnder(ground, {a.x, 0, aiEnd}, 0.84f)) << path << ": no ground at the opponent's end";

    // A "Finish" trigger past the player's end, and coins that are triggers.
    bool finish = false;
    for (auto* col : root->GetComponentsInChildren<engine::Collider>()) {
        const SceneObject& o = col->sceneObject();
        if (o.CompareTag("Finish")) {
            EXPECT_TRUE(col->isTrigger()) << path << ": Finish is not a trigger";
            const float z = o.transform().position().z;
            finish = finish || (playerEnd > playerBegin ? z > playerEnd : z < playerEnd);
        }
        if (o.CompareTag("Coin")) {
            EXPECT_TRUE(col->isTrigger()) << path << ": " << o.name << " is not a trigger";
        }
    }
    EXPECT_TRUE(finish) << path << ": no Finish trigger past the player's end marker";
}

// A racer rests on the ground every step: its contacts with it reach no handler, so none is
// built. The racers take only the trigger entries their classes handle (the Finish, gates,
// jump pads), whatever else their objects hold (animator, rigidbody, colliders).
TEST_P(ShippedLevel, RacersTakeOnlyTheTriggerEntriesTheyHandle) {
    const std::string path = GetParam();
    const SceneObject* tmpl = engine::AssetDatabase::Get().LoadTemplate(path);
    ASSERT_NE(tmpl, nullptr) << path;
    engine::Engine engine;
    SceneObject* level = engine::Instantiate(*tmpl);
    ASSERT_NE(level, nullptr) << path;
    const auto [player, ai] = LevelLayout::FindRacers(*level);
    ASSERT_TRUE(player && ai) << path;
    for (Character* c : {player, ai}) {
        for (auto* col : c->GetComponentsInChildren<engine::Collider>(true)) {
            const unsigned taken = col->sceneObject().contactMessages() | c->sceneObject().contactMessages();
            EXPECT_EQ(taken, unsigned(engine::Behaviour::TriggerEnterMessage))
                << path << ": " << col->sceneObject().name << " takes messages 0x" << std::hex << taken;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Levels, ShippedLevel, ::testing::ValuesIn(ShippedLevelFiles()),
                         [](const auto& info) {
                             std::string n = info.param;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace
}  // namespace e2e
