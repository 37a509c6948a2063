// The simulator as a player would run it: a whole level to its end, the JSON summary it prints
// and the player record it leaves on disk.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

struct SimRun {
    int exitCode = -1;
    nlohmann::json summary;
};

// Runs the simulator with its own assets and data folders; the summary is its last stdout line.
SimRun RunSim(const fs::path& assets, const fs::path& data, const std::string& args) {
    const std::string cmd = "GR_ASSETS_DIR='" + assets.string() + "' GATERUNNER_DATA_DIR='" + data.string() +
                            "' '" + GR_SIM_BINARY + "' " + args + " 2>/dev/null";
    SimRun run;
    FILE* pipe = popen(cmd.c_str(), "r");
    if (!pipe) return run;
    std::string last, line;
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) {
        line += buf.data();
        if (!line.empty() && line.back() == '\n') {
            if (line.size() > 1) last = line;
            line.clear();
        }
    }
    int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.summary = nlohmann::json::parse(last, nullptr, false);
    return run;
}

nlohmann::json ReadJson(const fs::path& p) {
    std::ifstream in(p);
    return nlohmann::json::parse(in, nullptr, false);
}

void WriteJson(const fs::path& p, const nlohmann::json& j) {
    fs::create_directories(p.parent_path());
    std::ofstream(p) << j.dump(2);
}

std::string StoredRecord(const fs::path& data) {
    nlohmann::json prefs = ReadJson(data / "prefs.json");
    return prefs.is_object() && prefs.contains("UserData") ? prefs["UserData"].get<std::string>() : "";
}

class SimulatorRun : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        dir = test::UniqueTempDir("gr-sim");
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    /// The shipped assets with one change: the game scene plays a copy of the first level whose
    /// opponent runs slower than the player. Everything else is linked, not copied.
    fs::path SlowRivalAssets() {
        const fs::path real = GR_ASSETS_DIR;
        const fs::path root = dir / "assets";
        fs::create_directories(root);
        for (const auto& entry : fs::directory_iterator(real))
            if (entry.path().filename() != "scenes")
                fs::create_directory_symlink(entry.path(), root / entry.path().filename());
        nlohmann::json level = ReadJson(real / "levels/level01.json");
        for (auto& child : level["children"])
            if (child.value("name", "") == "Opponent")
                child["override"] = {{{"path", ""}, {"component", "Character"}, {"maxMoveSpeed", 3}}};
        WriteJson(root / "trials/slow_rival.json", level);
        nlohmann::json scene = ReadJson(real / "scenes/game.json");
        for (auto& object : scene["objects"])
            if (object.contains("components"))
                for (auto& component : object["components"])
                    if (component.value("type", "") == "GameManager")
                        component["levels"] = {{{"asset", "trials/slow_rival.json"}}};
        WriteJson(root / "scenes/game.json", scene);
        return root;
    }
};

TEST_F(SimulatorRun, IdlePlayerLosesAndNothingIsSaved) {
    SimRun run = RunSim(GR_ASSETS_DIR, dir / "data", "--start --player idle --frames 2400");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["outcome"], "lost");
    EXPECT_EQ(run.summary["level"], 1);
    EXPECT_EQ(StoredRecord(dir / "data"), "") << "a lost run does not save";
}

TEST_F(SimulatorRun, PlayerAheadWinsAdvancesTheStoredLevelAndKeepsTheCoins) {
    SimRun run = RunSim(SlowRivalAssets(), dir / "data", "--start --player idle --frames 2400");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["outcome"], "won");
    const int coins = run.summary["pickedUpCoins"].get<int>();
    EXPECT_GT(coins, 0) << "the level's coins lie on the player's lane";
    EXPECT_EQ(StoredRecord(dir / "data"), "{\"coins\":" + std::to_string(coins) + ",\"currentLevel\":2}");
}

TEST_F(SimulatorRun, TwoRunsWithTheSameSeedEndInTheSameState) {
    const std::string args = "--start --player idle --frames 900 --seed 7";
    SimRun a = RunSim(GR_ASSETS_DIR, dir / "data", args);
    fs::remove_all(dir / "data");
    SimRun b = RunSim(GR_ASSETS_DIR, dir / "data", args);
    ASSERT_TRUE(a.summary.is_object() && b.summary.is_object());
    EXPECT_EQ(a.summary["outcome"], "racing");
    EXPECT_EQ(a.summary["stateHash"], b.summary["stateHash"]);
    SimRun shorter = RunSim(GR_ASSETS_DIR, dir / "data", "--start --player idle --frames 899 --seed 7");
    EXPECT_NE(shorter.summary["stateHash"], a.summary["stateHash"]) << "the hash sees the racers move";
}

TEST_F(SimulatorRun, DemoSceneWritesScreenshotsAndValidJson) {
    SimRun run = RunSim(
        GR_ASSETS_DIR, dir / "data",
        "--scene scenes/demo.json --frames 4 --shot-every 2 --shots '" + (dir / "shots").string() + "'");
    ASSERT_EQ(run.exitCode, 0);
    ASSERT_TRUE(run.summary.is_object());
    if (run.summary["shots"] == 0) GTEST_SKIP() << "no GLES 3 context on this machine";
    EXPECT_EQ(run.summary["shots"], 2);
    ASSERT_TRUE(fs::exists(dir / "shots/frame_000004.png"));
    EXPECT_GT(fs::file_size(dir / "shots/frame_000004.png"), 1000u);
}

TEST_F(SimulatorRun, BrokenSceneExitsWithContentErrorsInsteadOfCrashing) {
    const fs::path root = dir / "assets";
    WriteJson(root / "scenes/game.json",
              {{"objects", {{{"name", "X"}, {"components", {{{"type", "NoSuchThing"}}}}}}}});
    SimRun run = RunSim(root, dir / "data", "--frames 10");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.summary["outcome"], "content-error");
}

}  // namespace
