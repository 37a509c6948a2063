// The shipped curve, played: every level the game scene lists is lost by a player who does
// nothing (the rival gets through where the player stands), its difficulty band is declared in
// assets/levels/difficulty.json, and the shipped mud costs a racer a visible amount of time.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ShippedContent.h"
#include "SimRun.h"
#include "engine/core/Log.h"
#include "engine/core/SceneObject.h"
#include "engine/physics/BoxCollider.h"
#include "game/world/ObstacleAIShot.h"
#include "support/TempDir.h"

namespace e2e {
namespace {

// The simulator's summary for one run on the shipped assets, from a fresh record.
SimRun Play(const fs::path& dir, const std::string& args) {
    SimRun run = RunSim(dir, "--data-dir '" + (dir / "data").string() + "' " + args);
    fs::remove_all(dir / "data");
    return run;
}

class ShippedLevelCurve : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = test::UniqueTempDir("level-curve");
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(m_dir);
    }
    fs::path m_dir;
};

TEST_F(ShippedLevelCurve, AnIdlePlayerLosesEveryLevel) {
    const std::vector<std::string> levels = SceneLevels();
    ASSERT_GE(levels.size(), 30u);
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        const SimRun run = Play(m_dir, "--start --player idle --level " + std::to_string(i + 1));
        ASSERT_EQ(run.exitCode, 0);
        ASSERT_TRUE(run.summary.is_object());
        EXPECT_EQ(run.summary["outcome"], "lost") << run.summary.dump();
    }
}

TEST_F(ShippedLevelCurve, EveryLevelDeclaresItsIdeaAndBand) {
    const nlohmann::json table = ReadJson("levels/difficulty.json");
    ASSERT_TRUE(table.is_object()) << "assets/levels/difficulty.json is missing or not a JSON object";
    const std::vector<std::string> levels = SceneLevels();
    for (size_t i = 0; i < levels.size(); ++i) {
        SCOPED_TRACE(levels[i]);
        ASSERT_TRUE(table.contains(levels[i])) << "no band declared";
        const nlohmann::json& entry = table[levels[i]];
        ASSERT_TRUE(entry.contains("average") && entry["average"].is_array() && entry["average"].size() == 2);
        const double low = entry["average"][0].get<double>(), high = entry["average"][1].get<double>();
        EXPECT_LE(0.0, low);
        EXPECT_LE(low, high);
        EXPECT_LE(high, 1.0);
        // Every level is won by an average player at least half the time.
        EXPECT_GE(low, 0.5);
        EXPECT_TRUE(entry.contains("idea") && entry["idea"].is_string() && !entry["idea"].get<std::string>().empty());
    }
    for (auto& [path, entry] : table.items())
        EXPECT_NE(std::find(levels.begin(), levels.end(), path), levels.end()) << path << " is not a listed level";
}

// Each listed level with mud, raced by an idle player as shipped and with its mud taken out:
// the rival, who decides the race, loses at least 0.3 s to it.
TEST_F(ShippedLevelCurve, ShippedMudCostsTheRivalTime) {
    const std::vector<std::string> levels = SceneLevels();
    int withMud = 0;
    for (const std::string& path : levels) {
        nlohmann::json level = ReadJson(path);
        if (!level.is_object() || !level.contains("course")) continue;
        nlohmann::json dry = level;
        dry["course"] = nlohmann::json::array();
        for (const auto& f : level["course"])
            if (!f.contains("mud")) dry["course"].push_back(f);
        if (dry["course"].size() == level["course"].size()) continue;
        ++withMud;
        SCOPED_TRACE(path);
        std::ofstream(m_dir / "dry.json") << dry.dump();
        const SimRun wet = Play(m_dir, "--start --player idle --level-file '" + (AssetsRoot() / path).string() + "'");
        const SimRun dried = Play(m_dir, "--start --player idle --level-file '" + (m_dir / "dry.json").string() + "'");
        ASSERT_TRUE(wet.summary.is_object() && dried.summary.is_object());
        ASSERT_EQ(wet.summary["outcome"], "lost");
        ASSERT_EQ(dried.summary["outcome"], "lost");
        EXPECT_GE(wet.summary["seconds"].get<double>() - dried.summary["seconds"].get<double>(), 0.3);
    }
    EXPECT_GT(withMud, 0) << "no listed level has mud";
}

// A rival that has kept shooting at an opened any-hit gate behind it hits itself and is thrown
// up by its own explosions; a shot area only 2 m high let it jump over the next gate's area, so
// it never started on that gate and the race hung for good. Each gate's area reaches 4 m up.
TEST(ShippedGates, TheRivalsShotAreaCatchesARivalInTheAir) {
    engine::Log::SetEcho(false);
    ApplySceneLayers();
    for (const char* path : {"templates/gate.json", "templates/gate_allhit.json", "templates/gate_anyhit.json"}) {
        SCOPED_TRACE(path);
        const engine::SceneObject* gate = engine::AssetDatabase::Get().LoadTemplate(path);
        ASSERT_NE(gate, nullptr);
        const auto areas = gate->GetComponentsInChildren<ObstacleAIShot>();
        ASSERT_EQ(areas.size(), 1u);
        const engine::SceneObject& area = areas[0]->sceneObject();
        const auto* box = area.GetComponent<engine::BoxCollider>();
        ASSERT_NE(box, nullptr);
        const float y = area.transform().position().y + box->center().y;
        EXPECT_LE(y - box->size().y / 2, 0.0f) << "it reaches down to the ground";
        EXPECT_GE(y + box->size().y / 2, 4.0f) << "a racer thrown up by an explosion runs through it";
    }
    engine::Log::SetEcho(true);
}

}  // namespace
}  // namespace e2e
