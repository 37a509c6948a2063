// Every level the game scene lists plays as its declared difficulty says: an idle player loses it,
// the expert model wins it, and the average model wins about as often as the band declared for it
// in assets/levels/difficulty.json (the casual model too where a band is declared for it). A few
// seeds per player: this catches a level that is far off its band, scripts/balance measures it.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ShippedContent.h"
#include "SimRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

/// Seeds per player; how far outside its band a measured rate may fall before the level fails.
constexpr int EXPERT_SEEDS = 3, AVERAGE_SEEDS = 6, CASUAL_SEEDS = 4;
constexpr float SLACK = 0.34f;

struct Band {
    float min = 0, max = 1;
};

/// The band declared for `player`, or an error naming the file and key.
bool ReadBand(const nlohmann::json& entry, const std::string& where, const char* player, Band& out,
              std::string& error) {
    if (!entry.contains(player)) return false;
    const nlohmann::json& b = entry[player];
    if (!b.is_array() || b.size() != 2 || !b[0].is_number() || !b[1].is_number() || b[0] > b[1] || b[0] < 0 ||
        b[1] > 1) {
        error = where + "/" + player + ": expected [min, max] win rates between 0 and 1";
        return true;
    }
    out = {b[0].get<float>(), b[1].get<float>()};
    return true;
}

struct LevelResult {
    std::vector<std::string> failures;
};

LevelResult PlayLevel(const fs::path& root, int level, const Band& average, bool hasCasual, const Band& casual) {
    LevelResult result;
    int runs = 0;
    auto play = [&](const std::string& player, int seed) {
        const fs::path dir = root / (player + "-" + std::to_string(seed) + "-" + std::to_string(runs++));
        fs::create_directories(dir);
        return e2e::RunSim(dir, "--start --player " + player + " --level " + std::to_string(level) + " --seed " +
                                    std::to_string(seed) + " --data-dir '" + (dir / "data").string() + "'");
    };
    auto wins = [&](const std::string& player, int seeds) {
        int won = 0;
        for (int seed = 1; seed <= seeds; ++seed) {
            e2e::SimRun run = play(player, seed);
            if (run.exitCode != 0 || !run.summary.is_object()) {
                result.failures.push_back(player + " seed " + std::to_string(seed) + " did not run: " + run.errors);
                continue;
            }
            won += run.summary["outcome"] == "won" ? 1 : 0;
        }
        return won;
    };
    if (wins("idle", 1) != 0) result.failures.push_back("an idle player wins it");
    if (const int won = wins("bot:expert", EXPERT_SEEDS); won < EXPERT_SEEDS)
        result.failures.push_back("the expert model loses it (" + std::to_string(won) + " of " +
                                  std::to_string(EXPERT_SEEDS) + " won)");
    auto check = [&](const char* player, const Band& band, int seeds) {
        const float rate = static_cast<float>(wins(player, seeds)) / static_cast<float>(seeds);
        if (rate < band.min - SLACK || rate > band.max + SLACK)
            result.failures.push_back(std::string(player) + " wins " + std::to_string(rate) +
                                      ", far outside its band [" + std::to_string(band.min) + ", " +
                                      std::to_string(band.max) + "]");
    };
    check("bot:average", average, AVERAGE_SEEDS);
    if (hasCasual) check("bot:casual", casual, CASUAL_SEEDS);
    return result;
}

TEST(ShippedLevelBalance, EveryListedLevelPlaysAsItsDeclaredDifficulty) {
    const std::vector<std::string> levels = e2e::SceneLevels();
    ASSERT_FALSE(levels.empty());
    const nlohmann::json bands = e2e::ReadJson("levels/difficulty.json");
    ASSERT_TRUE(bands.is_object()) << "assets/levels/difficulty.json is missing or not a JSON object";

    const fs::path root = test::UniqueTempDir("gr-balance");
    fs::remove_all(root);
    struct Job {
        std::string asset;
        std::future<LevelResult> result;
    };
    std::vector<Job> jobs;
    for (size_t i = 0; i < levels.size(); ++i) {
        const std::string& asset = levels[i];
        const std::string where = "assets/levels/difficulty.json: \"" + asset + "\"";
        if (!bands.contains(asset) || !bands[asset].is_object()) {
            ADD_FAILURE() << where << ": no declared difficulty (add {\"average\": [min, max]})";
            continue;
        }
        Band average, casual;
        std::string error;
        if (!ReadBand(bands[asset], where, "average", average, error)) error = where + ": no \"average\" band";
        const bool hasCasual = ReadBand(bands[asset], where, "casual", casual, error);
        if (!error.empty()) {
            ADD_FAILURE() << error;
            continue;
        }
        // The levels at once, each playing its runs one after another.
        const int number = static_cast<int>(i) + 1;
        jobs.push_back({asset, std::async(std::launch::async, PlayLevel, root / std::to_string(number), number,
                                          average, hasCasual, casual)});
    }
    bool failed = false;
    for (Job& j : jobs)
        for (const std::string& f : j.result.get().failures) {
            ADD_FAILURE() << j.asset << ": " << f;
            failed = true;
        }
    if (!failed) fs::remove_all(root);
}

}  // namespace
