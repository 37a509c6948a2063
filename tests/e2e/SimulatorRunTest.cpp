// The simulator as a player or a designer runs it: a whole level to its end, the JSON summary
// it prints, the player record it leaves on disk, screenshots, recordings played back, and
// clear refusals of what it cannot do.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Scene.h"
#include "engine/platform/HeadlessRunner.h"
#include "engine/platform/StartScene.h"
#include "engine/ui/Button.h"
#include "engine/ui/UiModule.h"
#include "engine/ui/UiRect.h"
#include "game/race/GameManager.h"
#include "game/ui/tovra/TovraWindow.h"
#include "SimRun.h"
#include "support/GameDataFolder.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using e2e::RunSim;
using e2e::SimRun;

// The step and the ramp assets/levels/README.md promises a racer runs up (measured with the
// raised levels below and others: up to 0.27 m and 70 degrees), and a ramp it cannot climb.
constexpr float STEP_CLIMBED = 0.25f;
constexpr float RAMP_CLIMBED = 45.0f, RAMP_TOO_STEEP = 85.0f;

std::string ReadText(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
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

std::string Quoted(const fs::path& p) {
    return "'" + p.string() + "'";
}

// Where a player taps the game scene's button `name` at the simulator's default screen size once
// `window` (of the race manager) is fully open; (-1, -1) when a tap there would miss it.
engine::Vec2 TapPoint(const std::string& name, Tovra::TovraWindow* (*window)(GameManager&)) {
    test::GameDataFolder fresh;
    engine::HeadlessRunner runner;
    if (!engine::LoadStartScene(runner.engine(), "scenes/game.json")) return {-1, -1};
    runner.Step(1);
    GameManager* gm = GameManager::instance.get();
    Tovra::TovraWindow* w = gm ? window(*gm) : nullptr;
    if (!w) return {-1, -1};
    w->Open();
    runner.StepUntil([&] { return w->state() == Tovra::TovraWindowState::Opened; }, 600);
    runner.Step(1);
    for (engine::Button* b : runner.scene().FindObjectsOfType<engine::Button>()) {
        const auto* rect = dynamic_cast<const engine::UiRect*>(&b->transform());
        if (b->sceneObject().name != name || !rect) continue;
        const engine::Vec2 centre = rect->ScreenRect().center();
        if (runner.engine().GetModule<engine::UiModule>().PointerTargetAt(centre) == b) return centre;
    }
    return {-1, -1};
}

// A tap (press, and release on the next frame) at `frame` in a recording's events.
void AddTap(nlohmann::json& events, int frame, engine::Vec2 at) {
    for (const char* type : {"down", "up"})
        events.push_back({{"frame", type[0] == 'd' ? frame : frame + 1},
                          {"type", type},
                          {"x", at.x},
                          {"y", at.y},
                          {"button", 0}});
}

class SimulatorRun : public ::testing::Test {
protected:
    fs::path dir;
    std::string data;  // --data-dir of a fresh record
    void SetUp() override {
        dir = test::UniqueTempDir("gr-sim");
        fs::remove_all(dir);
        fs::create_directories(dir);
        data = " --data-dir " + Quoted(dir / "data");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(dir);
    }

    /// A copy of the first level, outside the assets folder, whose opponent runs slower than
    /// the player.
    fs::path SlowRivalLevel() {
        nlohmann::json level = ReadJson(fs::path(GR_ASSETS_DIR) / "levels/level01.json");
        for (auto& child : level["children"])
            if (child.value("name", "") == "Opponent")
                child["override"] = {{{"path", ""}, {"component", "Character"}, {"maxMoveSpeed", 3}}};
        WriteJson(dir / "trials/slow_rival.json", level);
        return dir / "trials/slow_rival.json";
    }

    /// A copy of the first level whose course rises across both lanes from z 5 on: by a step of
    /// `height` metres, or, with `degrees`, by a ramp of that slope up to a plateau `height` high.
    fs::path RaisedLevel(float height, float degrees = 90) {
        nlohmann::json level = ReadJson(fs::path(GR_ASSETS_DIR) / "levels/level01.json");
        const float pi = 3.14159265f, rise = std::tan(degrees * pi / 180);
        const float ramp = degrees >= 90 ? 0 : height / rise;  // its length along z
        const float plateau = 5 + ramp;
        auto box = [](const std::string& name, const nlohmann::json& position, const nlohmann::json& size,
                      float pitch) {
            return nlohmann::json{{"name", name},
                                  {"position", position},
                                  {"rotation", {pitch, 0, 0}},
                                  {"layer", "Ground"},
                                  {"components", {{{"type", "BoxCollider"}, {"size", size}}}}};
        };
        for (auto& child : level["children"]) {
            if (child.value("name", "") != "Course") continue;
            child["children"].push_back(
                box("Plateau", {0, height / 2, (plateau + 165) / 2}, {8, height, 165 - plateau}, 0));
            if (ramp > 0) {
                // A thin slab whose top runs from the ground at z 5 to the plateau's edge.
                const float length = std::hypot(ramp, height);
                child["children"].push_back(
                    box("Ramp", {0, height / 2 - 0.05f * std::cos(degrees * pi / 180), 5 + ramp / 2},
                        {8, 0.1f, length}, -degrees));
            }
        }
        const std::string name = "raised_" + std::to_string(height) + "_" + std::to_string(degrees) + ".json";
        WriteJson(dir / "trials" / name, level);
        return dir / "trials" / name;
    }
};

TEST_F(SimulatorRun, IdlePlayerLosesAndNothingIsSaved) {
    SimRun run = RunSim(dir, "--start --player idle" + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["outcome"], "lost");
    EXPECT_EQ(run.summary["level"], 1);
    EXPECT_FLOAT_EQ(run.summary["progress"]["ai"].get<float>(), 1.0f);
    EXPECT_LT(run.summary["progress"]["player"].get<float>(), 1.0f);
    EXPECT_EQ(run.summary["shotsFired"], 0);
    EXPECT_TRUE(run.summary["record"].is_null()) << "a lost run stores nothing";
    EXPECT_EQ(StoredRecord(dir / "data"), "");
}

// Every level the game scene lists, read when the test runs: adding a level to the scene is
// enough to have it proven. The expert model, which plays through the pointer as a player does,
// wins it from a fresh record within three tries (seeds); a player who does nothing loses it.
TEST_F(SimulatorRun, EveryListedLevelIsWonByTheExpertAndLostByAnIdlePlayer) {
    const nlohmann::json scene = ReadJson(fs::path(GR_ASSETS_DIR) / "scenes/game.json");
    size_t levels = 0;
    for (const auto& object : scene["objects"])
        for (const auto& component : object.value("components", nlohmann::json::array()))
            if (component.value("type", "") == "GameManager") levels = component["levels"].size();
    ASSERT_GT(levels, 0u);
    for (size_t n = 1; n <= levels; ++n) {
        SCOPED_TRACE("level " + std::to_string(n));
        const std::string level = " --level " + std::to_string(n);
        SimRun bot;
        for (int seed = 1; seed <= 3; ++seed) {
            fs::remove_all(dir / "data");
            bot = RunSim(dir, "--start --player bot" + level + " --seed " + std::to_string(seed) + data);
            ASSERT_EQ(bot.exitCode, 0) << bot.errors;
            if (bot.summary["outcome"] == "won") break;
        }
        EXPECT_EQ(bot.summary["outcome"], "won");
        EXPECT_GT(bot.summary["shotsFired"].get<int>(), 0);
        EXPECT_EQ(bot.summary["record"]["currentLevel"], n + 1);
        EXPECT_EQ(bot.summary["phase"], "won");
        EXPECT_GT(bot.summary["bonusPointsHit"].get<int>(), 0) << "the bot shoots the wheel past the end";
        // The wheel's numbers are only shown: the record is what a plain win stores.
        EXPECT_EQ(bot.summary["record"].dump(),
                  "{\"coins\":" + std::to_string(bot.summary["pickedUpCoins"].get<int>()) +
                      ",\"currentLevel\":" + std::to_string(n + 1) + "}");

        fs::remove_all(dir / "data");
        SimRun idle = RunSim(dir, "--start --player idle" + level + data);
        ASSERT_EQ(idle.exitCode, 0) << idle.errors;
        EXPECT_EQ(idle.summary["outcome"], "lost");
        EXPECT_EQ(idle.summary["shotsFired"], 0) << "pressing the start control fires nothing";
    }
}

TEST_F(SimulatorRun, TheBotPlaysTheSameRunForTheSameSeed) {
    const std::string args = "--start --player bot --frames 700 --seed 5" + data;
    SimRun a = RunSim(dir, args);
    fs::remove_all(dir / "data");
    SimRun b = RunSim(dir, args);
    ASSERT_TRUE(a.summary.is_object() && b.summary.is_object());
    EXPECT_GT(a.summary["shotsFired"].get<int>(), 0);
    EXPECT_EQ(a.summary["stateHash"], b.summary["stateHash"]);
}

// Each player model's drags last about as long as its profile says, its shots land about as far
// from what it aims at as its spread says, and the four line up from expert to casual.
TEST_F(SimulatorRun, EachPlayerModelAimsAsItsProfileSays) {
    struct Profile {
        const char* name;
        float dragSeconds, spread;
    };
    // The table in app/gaterunner-sim/PlayerProfiles.cpp (and the README).
    const Profile profiles[] = {{"expert", 0.15f, 0.1f}, {"skilled", 0.3f, 0.3f}, {"average", 0.5f, 0.6f},
                                {"casual", 0.8f, 1.0f}};
    float lastHold = 0;
    for (const Profile& p : profiles) {
        SCOPED_TRACE(p.name);
        std::vector<float> holds, errors;
        for (int seed = 1; seed <= 4; ++seed) {
            fs::remove_all(dir / "data");
            SimRun run = RunSim(dir, "--start --level 3 --player bot:" + std::string(p.name) + " --seed " +
                                         std::to_string(seed) + data);
            ASSERT_EQ(run.exitCode, 0) << run.errors;
            const nlohmann::json& model = run.summary["playerModel"];
            ASSERT_EQ(model["profile"], p.name);
            for (float h : model["holdSeconds"]) holds.push_back(h);
            for (float e : model["landingErrors"]) errors.push_back(e);
        }
        ASSERT_GE(errors.size(), 15u) << "too few shots aimed on purpose to measure";
        std::sort(holds.begin(), holds.end());
        const float medianHold = holds[holds.size() / 2];
        float squares = 0;
        for (float e : errors) squares += e * e;
        const float rms = std::sqrt(squares / static_cast<float>(errors.size()));
        EXPECT_GE(medianHold, 0.7f * p.dragSeconds);
        EXPECT_LE(medianHold, 1.4f * p.dragSeconds);
        // The eye's own limit adds a little to the finest hand.
        EXPECT_GE(rms, 0.6f * p.spread);
        EXPECT_LE(rms, 1.3f * p.spread + 0.15f);
        EXPECT_GT(medianHold, lastHold) << "a less skilled player drags longer";
        lastHold = medianHold;
    }
}

// A model's doubts and errors come from its own generator, seeded by --seed: the same seed gives
// the same run, another seed another run.
TEST_F(SimulatorRun, APlayerModelPlaysTheSameRunForTheSameSeed) {
    auto run = [&](int seed) {
        fs::remove_all(dir / "data");
        return RunSim(dir, "--start --level 2 --player bot:casual --seed " + std::to_string(seed) + data);
    };
    SimRun a = run(3), b = run(3), c = run(4);
    ASSERT_EQ(a.exitCode, 0) << a.errors;
    EXPECT_GT(a.summary["shotsFired"].get<int>(), 0);
    EXPECT_EQ(a.summary["stateHash"], b.summary["stateHash"]);
    EXPECT_EQ(a.summary["playerModel"].dump(), b.summary["playerModel"].dump());
    EXPECT_NE(a.summary["playerModel"]["holdSeconds"].dump(), c.summary["playerModel"]["holdSeconds"].dump());
}

// What a race tells a designer: when it was decided, by how much, how long each racer stood at
// gates and how often each was stopped.
TEST_F(SimulatorRun, TheSummaryTellsHowCloseTheRaceWas) {
    SimRun idle = RunSim(dir, "--start --level 2" + data);
    ASSERT_EQ(idle.exitCode, 0) << idle.errors;
    EXPECT_EQ(idle.summary["outcome"], "lost");
    EXPECT_GT(idle.summary["decidedAt"].get<float>(), 5.0f);
    EXPECT_LT(idle.summary["decidedAt"].get<float>(), idle.summary["seconds"].get<float>());
    EXPECT_GT(idle.summary["margin"].get<float>(), 5.0f) << "the idle player stands at the first gate";
    EXPECT_GT(idle.summary["heldSeconds"]["player"].get<float>(), 5.0f);
    EXPECT_EQ(idle.summary["stuns"]["ai"], 0);

    fs::remove_all(dir / "data");
    SimRun expert = RunSim(dir, "--start --level 1 --player bot:expert" + data);
    ASSERT_EQ(expert.exitCode, 0) << expert.errors;
    EXPECT_EQ(expert.summary["outcome"], "won");
    EXPECT_GT(expert.summary["stuns"]["ai"].get<int>(), 0) << "level 1 is won by stopping the rival";
    EXPECT_GE(expert.summary["margin"].get<float>(), 0.0f);

    SimRun undecided = RunSim(dir, "--start --level 1 --seconds 3" + data);
    EXPECT_TRUE(undecided.summary["decidedAt"].is_null());
    EXPECT_TRUE(undecided.summary["margin"].is_null());
}

TEST_F(SimulatorRun, LevelFileFromOutsideTheAssetsWinsAndTheRecordLandsInTheDataDir) {
    SimRun run = RunSim(dir, "--start --level-file " + Quoted(SlowRivalLevel()) + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["outcome"], "won");
    EXPECT_EQ(run.summary["level"], 1) << "the level played, not the one it unlocked";
    const int coins = run.summary["pickedUpCoins"].get<int>();
    EXPECT_GT(coins, 0) << "the level's coins lie on the player's lane";
    const std::string stored = "{\"coins\":" + std::to_string(coins) + ",\"currentLevel\":2}";
    EXPECT_EQ(StoredRecord(dir / "data"), stored);
    EXPECT_EQ(run.summary["record"].dump(), stored);
}

TEST_F(SimulatorRun, TimeLimitEndsARunStillGoing) {
    SimRun run = RunSim(dir, "--start --seconds 5" + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.summary["outcome"], "running");
    EXPECT_EQ(run.summary["phase"], "racing");
    EXPECT_NEAR(run.summary["seconds"].get<double>(), 5.0, 1.0 / 60);
    const float progress = run.summary["progress"]["player"].get<float>();
    EXPECT_GT(progress, 0.0f);
    EXPECT_LT(progress, 1.0f);
}

TEST_F(SimulatorRun, TwoRunsWithTheSameSeedEndInTheSameState) {
    const std::string args = "--start --player idle --frames 900 --seed 7" + data;
    SimRun a = RunSim(dir, args);
    fs::remove_all(dir / "data");
    SimRun b = RunSim(dir, args);
    ASSERT_TRUE(a.summary.is_object() && b.summary.is_object());
    EXPECT_EQ(a.summary["outcome"], "running");
    EXPECT_EQ(a.summary["stateHash"], b.summary["stateHash"]);
    SimRun shorter = RunSim(dir, "--start --player idle --frames 899 --seed 7" + data);
    EXPECT_NE(shorter.summary["stateHash"], a.summary["stateHash"]) << "the hash sees the racers move";
}

// The recording holds the start press; played back without --start it gives the same run.
TEST_F(SimulatorRun, RecordedRunPlaysBackToTheSameState) {
    const fs::path rec = dir / "runs/start.json";
    SimRun original = RunSim(dir, "--start --seed 3 --frames 600 --record " + Quoted(rec) + data);
    ASSERT_EQ(original.exitCode, 0) << original.errors;
    const nlohmann::json file = ReadJson(rec);
    ASSERT_TRUE(file.is_object());
    EXPECT_EQ(file["seed"], 3);
    EXPECT_EQ(file["level"], 1);
    EXPECT_EQ(file["frames"], 600);
    ASSERT_EQ(file["events"].size(), 2u) << "one press and one release";
    EXPECT_EQ(file["events"][0]["type"], "down");

    fs::remove_all(dir / "data");
    SimRun replay = RunSim(dir, "--player replay:" + Quoted(rec) + data);
    ASSERT_EQ(replay.exitCode, 0) << replay.errors;
    EXPECT_EQ(replay.summary["frames"], 600);
    EXPECT_EQ(replay.summary["started"], true);
    EXPECT_EQ(replay.summary["stateHash"], original.summary["stateHash"]);

    SimRun idle = RunSim(dir, "--seed 3 --frames 600" + data);
    EXPECT_NE(idle.summary["stateHash"], original.summary["stateHash"]) << "the press matters";
}

TEST_F(SimulatorRun, TimedAndFinalScreenshotsAreWritten) {
    const fs::path early = dir / "shots/early.png", last = dir / "shots/last.png";
    SimRun run = RunSim(dir, "--start --seconds 6 --size 270x480 --screenshot " + Quoted(early) +
                                 "@1 --screenshot " + Quoted(last) + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    if (run.summary["screenshots"].empty()) GTEST_SKIP() << "no GLES 3 context on this machine";
    EXPECT_EQ(run.summary["screenshots"].size(), 2u);
    ASSERT_TRUE(fs::exists(early) && fs::exists(last));
    // A drawn frame of the race is far from a flat one, and the racers moved in between.
    EXPECT_GT(fs::file_size(early), 10000u);
    std::ifstream a(early, std::ios::binary), b(last, std::ios::binary);
    EXPECT_NE(std::string(std::istreambuf_iterator<char>(a), {}),
              std::string(std::istreambuf_iterator<char>(b), {}));
}

TEST_F(SimulatorRun, DemoSceneWritesAScreenshotSeriesAndValidJson) {
    SimRun run = RunSim(dir, "--scene scenes/demo.json --frames 4 --shots " + Quoted(dir / "shots") + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["outcome"], "running");
    if (run.summary["screenshots"].empty()) GTEST_SKIP() << "no GLES 3 context on this machine";
    EXPECT_EQ(run.summary["screenshots"].size(), 2u) << "the first frame and the last";
    ASSERT_TRUE(fs::exists(dir / "shots/frame_000004.png"));
    EXPECT_GT(fs::file_size(dir / "shots/frame_000004.png"), 1000u);
}

// The headless demo (what scripts/play runs without a display) saved the bot's win into the
// player's own record, and played the level that record held instead of the first.
TEST_F(SimulatorRun, TheDemoPlaysTheFirstLevelOnAThrowawayRecord) {
    const fs::path player = dir / "player";
    SimRun earned = RunSim(dir, "--start --player bot --level 2 --data-dir " + Quoted(player));
    ASSERT_EQ(earned.exitCode, 0) << earned.errors;
    ASSERT_EQ(earned.summary["record"]["currentLevel"], 3) << "the player has reached level 3";
    const std::string before = ReadText(player / "prefs.json");

    std::string old;
    if (const char* v = std::getenv("GATERUNNER_DATA_DIR")) old = v;
    setenv("GATERUNNER_DATA_DIR", player.c_str(), 1);  // where the player's own game keeps it
    SimRun demo = RunSim(dir, "--demo");
    if (old.empty())
        unsetenv("GATERUNNER_DATA_DIR");
    else
        setenv("GATERUNNER_DATA_DIR", old.c_str(), 1);

    ASSERT_EQ(demo.exitCode, 0) << demo.errors;
    EXPECT_EQ(demo.summary["level"], 1) << "the first level, as it says";
    EXPECT_EQ(demo.summary["outcome"], "won");
    EXPECT_EQ(demo.summary["record"]["currentLevel"], 2) << "the bot's win went to a record of its own";
    EXPECT_EQ(ReadText(player / "prefs.json"), before) << "the player's record is untouched";

    const fs::path named = dir / "named";
    demo = RunSim(dir, "--demo --data-dir " + Quoted(named));
    ASSERT_EQ(demo.exitCode, 0) << demo.errors;
    EXPECT_TRUE(fs::exists(named / "prefs.json")) << "a folder given with --data-dir is used";
}

TEST_F(SimulatorRun, BrokenContentExitsWithItsErrorsInsteadOfCrashing) {
    WriteJson(dir / "broken.json", {{"name", "L"}, {"children", {{{"instance", "templates/nope.json"}}}}});
    WriteJson(dir / "empty.json", {{"name", "Empty"}});
    const std::pair<std::string, std::string> cases[] = {
        {"broken.json", "templates/nope.json"},
        {"empty.json", "lacks what a race needs"},
    };
    for (const auto& [file, said] : cases) {
        SCOPED_TRACE(file);
        SimRun run = RunSim(dir, "--start --level-file " + Quoted(dir / file) + data);
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.summary["outcome"], "content-error");
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
        EXPECT_EQ(run.summary["levelFile"], (dir / file).string()) << "the file at fault is named as such";
    }
}

TEST_F(SimulatorRun, WhatItCannotDoIsRefusedWithAReason) {
    const fs::path rec = dir / "rec.json";
    WriteJson(rec, {{"format", "gaterunner-input"},
                    {"version", 1},
                    {"scene", "scenes/game.json"},
                    {"level", 1},
                    {"levelFile", ""},
                    {"seed", 1},
                    {"dt", 0.0166},
                    {"size", {540, 960}},
                    {"frames", 10},
                    {"events", nlohmann::json::array()}});
    WriteJson(dir / "bad-event.json", {{"format", "gaterunner-input"},
                                       {"version", 1},
                                       {"scene", ""},
                                       {"level", 1},
                                       {"levelFile", ""},
                                       {"seed", 1},
                                       {"dt", 0.0166},
                                       {"size", {540, 960}},
                                       {"frames", 10},
                                       {"events", {{{"frame", 2}, {"type", "wiggle"}}}}});
    const std::pair<std::string, std::string> cases[] = {
        {"--player robot", "--player"},
        {"--player bot:pro", "--player"},
        {"--level 99", "--level 99: the scene has "},
        {"--size 540", "--size"},
        {"--screenshot @3", "--screenshot"},
        {"--player replay:" + Quoted(dir / "missing.json"), "cannot be read"},
        {"--player replay:" + Quoted(dir / "bad-event.json"), "event 0: expected \"type\""},
        {"--player replay:" + Quoted(rec) + " --seed 2", "--seed differs from the recording"},
        {"--player replay:" + Quoted(rec) + " --start", "the recording holds the start press"},
        {"--player replay:" + Quoted(dir), "is a folder"},
        {"--level-file " + Quoted(dir / "missing.json"),
         "missing.json' does not exist (expected a level file)"},
        {"--level-file " + Quoted(dir), "is a folder (expected a level file)"},
        {"--seeds 3", "unknown option '--seeds' (did you mean --seed?)"},
        {"--levle 1", "(did you mean --level?)"},
        {"--seed abc", "--seed: 'abc' is not a whole number"},
        {"--size 10x10", "--size: '10x10' is not WIDTHxHEIGHT"},
        {"--dt 0", "--dt: '0' is not a number of seconds from 0.0001 to 1"},
        {"--frames -3", "--frames: '-3' is not a whole number from 1 to 100000000"},
    };
    for (const auto& [args, said] : cases) {
        SCOPED_TRACE(args);
        SimRun run = RunSim(dir, args + data);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(said), std::string::npos) << run.errors;
    }
    SimRun run = RunSim(dir, data + " --frames");
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("--frames: missing its value, a whole number from 1 to"), std::string::npos)
        << run.errors;
}

// Every option the simulator takes is in its help, and an option far from any is not guessed at.
TEST_F(SimulatorRun, HelpListsEveryOption) {
    std::string text;
    FILE* pipe = popen(("'" + std::string(GR_SIM_BINARY) + "' --help").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::array<char, 4096> buf{};
    while (fgets(buf.data(), buf.size(), pipe)) text += buf.data();
    const int status = pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << text;
    for (const char* option : {"--scene", "--level", "--level-file", "--player", "--record", "--start",
                               "--seconds", "--frames", "--dt", "--seed", "--data-dir", "--screenshot",
                               "--shots", "--shot-every", "--size", "--demo", "--help"})
        EXPECT_NE(text.find(std::string("\n  ") + option + " "), std::string::npos) << option << "\n" << text;
    SimRun far = RunSim(dir, "--banana" + data);
    EXPECT_EQ(far.exitCode, 2);
    EXPECT_EQ(far.errors.find("did you mean"), std::string::npos) << far.errors;
}

// A race neither racer can move on in is ended as stalled, saying where they stand, while a
// step or ramp a racer climbs is no obstacle: an idle player loses there as anywhere. A step too
// high to climb is refused before the race starts, by the level check.
TEST_F(SimulatorRun, ARaceNobodyCanMoveOnInEndsAsStalled) {
    struct Case {
        float height, degrees;
        const char* outcome;
    };
    const Case cases[] = {
        {STEP_CLIMBED, 90, "lost"},
        {0.5f, 90, "content-error"},
        {1.0f, RAMP_CLIMBED, "lost"},
        {1.0f, RAMP_TOO_STEEP, "stalled"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.height) + " m at " + std::to_string(c.degrees) + " degrees");
        SimRun run = RunSim(
            dir, "--start --seconds 60 --level-file " + Quoted(RaisedLevel(c.height, c.degrees)) + data);
        EXPECT_EQ(run.summary["outcome"], c.outcome) << run.errors;
        if (std::string(c.outcome) == "content-error") {
            EXPECT_EQ(run.exitCode, 1);
            EXPECT_NE(run.errors.find("/children/6/children/10: both lanes rise a step of 0.5 m at z 5 onto \"Plateau\""),
                      std::string::npos)
                << run.errors;
            continue;
        }
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        if (std::string(c.outcome) != "stalled") continue;
        EXPECT_EQ(run.summary["phase"], "racing");
        EXPECT_LT(run.summary["seconds"].get<double>(), 30.0) << "noticed well before the limit";
        for (const char* racer : {"player", "ai"}) {
            const float z = run.summary["stalledAt"][racer].get<float>();
            EXPECT_GT(z, 3.0f) << racer;
            EXPECT_LT(z, 5.0f) << racer << " stands at the foot of the rise";
        }
        EXPECT_NE(run.errors.find("The race is stalled"), std::string::npos) << run.errors;
    }
}

// A lost race, RESTART on the fail window, START on the menu of the reloaded scene: the same
// level is raced again, from the stored record or from the --level-file given, and RESTART has
// saved the coins the lost run picked up (the fail itself saves nothing).
TEST_F(SimulatorRun, RestartRacesTheSameLevelAgainAndSavesTheCoins) {
    const engine::Vec2 restart = TapPoint("Restart Button", [](GameManager& gm) { return gm.failWindow.get(); });
    const engine::Vec2 start = TapPoint("Start Button", [](GameManager& gm) { return gm.windowMainMenu.get(); });
    ASSERT_GE(restart.x, 0) << "no RESTART control to tap on the fail window";
    ASSERT_GE(start.x, 0) << "no START control to tap on the main menu";

    nlohmann::json level = ReadJson(fs::path(GR_ASSETS_DIR) / "levels/level01.json");
    level["name"] = "Trial Course";
    WriteJson(dir / "trials/trial.json", level);
    const std::string file = (dir / "trials/trial.json").string();
    struct Case {
        const char* what;
        std::string levelFile;
        const char* loaded;  // the level's log name
    };
    for (const Case& c : {Case{"the stored level", "", "Level 01"}, Case{"a level file", file, "Trial Course"}}) {
        SCOPED_TRACE(c.what);
        fs::remove_all(dir / "data");
        const std::string levelFile = c.levelFile.empty() ? "" : " --level-file " + Quoted(c.levelFile);
        // The lost race alone: where it ends, and what it picks up.
        SimRun once = RunSim(dir, "--start --player idle --record " + Quoted(dir / "once.json") + levelFile + data);
        ASSERT_EQ(once.exitCode, 0) << once.errors;
        ASSERT_EQ(once.summary["outcome"], "lost") << once.errors;
        EXPECT_EQ(StoredRecord(dir / "data"), "") << "a fail saves nothing";
        const int coins = once.summary["pickedUpCoins"].get<int>();
        EXPECT_GT(coins, 0);

        // The same start, then RESTART two seconds after the end (the window is open by then)
        // and START two seconds after that.
        nlohmann::json rec = ReadJson(dir / "once.json");
        const int end = rec["frames"].get<int>();
        rec["level"] = 0;  // as a player starts it: the stored level, or the file
        rec["frames"] = 0;
        AddTap(rec["events"], end, restart);
        AddTap(rec["events"], end + 120, start);
        WriteJson(dir / "again.json", rec);
        fs::remove_all(dir / "data");
        SimRun again = RunSim(dir, "--player replay:" + Quoted(dir / "again.json") + data);
        ASSERT_EQ(again.exitCode, 0) << again.errors;
        EXPECT_NE(again.errors.find("Analytics: progression undefined \"Restart Level 1\""), std::string::npos)
            << again.errors;
        auto count = [&](const std::string& text) {
            size_t n = 0;
            for (size_t at = again.errors.find(text); at != std::string::npos; at = again.errors.find(text, at + 1))
                ++n;
            return n;
        };
        const size_t loads = count("Level '" + std::string(c.loaded) + "' loaded!");
        EXPECT_EQ(count("' loaded!"), loads) << "no other level";
        EXPECT_EQ(loads, 2u) << "loaded once, and again after RESTART, nothing else:\n" << again.errors;
        EXPECT_EQ(again.summary["outcome"], "lost") << "the second race was run to its end";
        EXPECT_EQ(again.summary["level"], 1);
        EXPECT_GT(again.summary["frames"].get<int>(), end + 240);
        EXPECT_EQ(again.summary.value("levelFile", ""), c.levelFile);
        EXPECT_EQ(again.summary["pickedUpCoins"], coins) << "the second race counts from 0";
        EXPECT_EQ(StoredRecord(dir / "data"),
                  R"({"coins":)" + std::to_string(coins) + R"(,"currentLevel":1})")
            << "RESTART saved the lost run's coins; the second fail saved nothing";
    }
}

// A quick mouse click on START puts its press and release in one frame: it starts the race and
// fires nothing. The same one-frame click on the field once the race runs is a shot.
TEST_F(SimulatorRun, AOneFrameClickOnStartStartsTheRaceAndFiresNothing) {
    const engine::Vec2 start = TapPoint("Start Button", [](GameManager& gm) { return gm.windowMainMenu.get(); });
    ASSERT_GE(start.x, 0) << "no START control to tap on the main menu";
    SimRun base = RunSim(dir, "--seconds 1 --record " + Quoted(dir / "base.json") + data);
    ASSERT_EQ(base.exitCode, 0) << base.errors;
    nlohmann::json rec = ReadJson(dir / "base.json");
    rec["frames"] = 0;
    rec["events"] = nlohmann::json::array();
    auto click = [&](int frame, engine::Vec2 at) {
        for (const char* type : {"down", "up"})
            rec["events"].push_back({{"frame", frame}, {"type", type}, {"x", at.x}, {"y", at.y}, {"button", 0}});
    };
    click(30, start);
    WriteJson(dir / "click.json", rec);
    SimRun clicked = RunSim(dir, "--seconds 3 --player replay:" + Quoted(dir / "click.json") + data);
    ASSERT_EQ(clicked.exitCode, 0) << clicked.errors;
    EXPECT_EQ(clicked.summary["phase"], "racing") << clicked.errors;
    EXPECT_EQ(clicked.summary["shotsFired"], 0) << "the click on START fired a shot";

    click(120, start);  // the menu is gone: the same place is the field
    WriteJson(dir / "click.json", rec);
    fs::remove_all(dir / "data");
    SimRun twice = RunSim(dir, "--seconds 3 --player replay:" + Quoted(dir / "click.json") + data);
    ASSERT_EQ(twice.exitCode, 0) << twice.errors;
    EXPECT_EQ(twice.summary["shotsFired"], 1) << "a click in the race fires";
}

// The rival-lead hint shows in the first race a data folder sees, and never again in a new
// process on it; the record beside it keeps its own key and form.
TEST_F(SimulatorRun, TheHintShowsInTheFirstRaceOfADataFolderOnly) {
    SimRun first = RunSim(dir, "--start --seconds 8" + data);
    ASSERT_EQ(first.exitCode, 0) << first.errors;
    EXPECT_NE(first.errors.find("RivalLeadHint: shown"), std::string::npos) << first.errors;
    EXPECT_EQ(StoredRecord(dir / "data"), "") << "the record is not saved by the hint";
    const nlohmann::json prefs = ReadJson(dir / "data" / "prefs.json");
    ASSERT_TRUE(prefs.is_object());
    EXPECT_EQ(prefs.value("HintRivalLead", ""), "shown");
    SimRun second = RunSim(dir, "--start --player idle" + data);
    ASSERT_EQ(second.exitCode, 0) << second.errors;
    EXPECT_EQ(second.summary["outcome"], "lost");
    EXPECT_EQ(second.errors.find("RivalLeadHint: shown"), std::string::npos) << second.errors;
}

// Without a sound card the system's sound libraries would print a dozen lines of their own while
// the device is looked for; the game says it once, in its own words.
TEST_F(SimulatorRun, NoSoundDeviceIsOneLineOfTheGamesOwn) {
    SimRun run = RunSim(dir, "--start --seconds 1" + data);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.errors.find("ALSA lib"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("AL lib:"), std::string::npos) << run.errors;
    const size_t silent = run.errors.find("runs silent");
    if (silent == std::string::npos) GTEST_SKIP() << "this machine has a sound device";
    EXPECT_NE(run.errors.find("Audio: no audio device; the game runs silent\n"), std::string::npos) << run.errors;
    EXPECT_EQ(run.errors.find("runs silent", silent + 1), std::string::npos) << "said once";
}

// A recording is checked as the command line is: each wrong setting is named with its reason.
TEST_F(SimulatorRun, EveryRecordingSettingIsCheckedAsTheOptionItStandsFor) {
    const nlohmann::json good = {
        {"format", "gaterunner-input"},
        {"version", 1},
        {"scene", "scenes/game.json"},
        {"level", 1},
        {"levelFile", ""},
        {"seed", 1},
        {"dt", 0.0166},
        {"size", {540, 960}},
        {"frames", 3},
        {"events", {{{"frame", 2}, {"type", "down"}, {"x", 1}, {"y", 1}, {"button", 0}}}}};
    struct Case {
        const char* pointer;
        nlohmann::json value;
        const char* said;
    };
    const Case cases[] = {
        {"/format", 7, "\"format\": expected a string"},
        {"/version", "1", "\"version\": expected a whole number"},
        {"/dt", 1e-30, "\"dt\": expected a number from 0.0001 to 1"},
        {"/size/0", 100000, "\"size\"[0]: expected a whole number from 16 to 8192"},
        {"/level", 1e19, "\"level\": expected a whole number from 0 to 100000"},
        {"/seed", 3000000000.0, "\"seed\": expected a whole number"},
        {"/events/0/type", 5, "event 0: \"type\": expected a string"},
        {"/events/0/button", "left", "event 0: \"button\": expected a whole number from 0 to 2"},
        {"/events/0/frame", 1e300, "event 0: \"frame\": expected a whole number from 1 to 100000000"},
        {"/events/0/x", 1e300, "event 0: \"x\": expected a number from -1e+06 to 1e+06"},
        // Unknown fields were read and kept whole: 31 M zeros under the size cap took 1.3 GB.
        {"/zeros", nlohmann::json::array({0, 0, 0}), "has an unknown field at /zeros"},
        {"/events/0/pressure", 0.5, "has an unknown field at /events/0/pressure"},
        {"/size/2", 1, "\"size\": expected [width, height]"},
        {"/events/1", 7, "event 1: expected an event object"},
        {"/events", nlohmann::json::object({{"frame", 2}}), "\"events\": expected a list of events"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pointer);
        nlohmann::json bad = good;
        bad[nlohmann::json::json_pointer(c.pointer)] = c.value;
        WriteJson(dir / "bad.json", bad);
        SimRun run = RunSim(dir, "--player replay:" + Quoted(dir / "bad.json") + data);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
    }
    WriteJson(dir / "good.json", good);
    EXPECT_EQ(RunSim(dir, "--player replay:" + Quoted(dir / "good.json") + data).exitCode, 0);
}

// What could not be written is said in the summary and fails the run; the race result stays.
TEST_F(SimulatorRun, AWriteThatFailsFailsTheRun) {
    fs::create_directories(dir / "folder.json");
    SimRun run = RunSim(dir, "--start --frames 5 --record " + Quoted(dir / "folder.json") + data);
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    ASSERT_TRUE(run.summary.is_object()) << run.errors;
    EXPECT_EQ(run.summary["failedWrites"],
              nlohmann::json::array({"recording " + (dir / "folder.json").string()}));
    EXPECT_EQ(run.summary["outcome"], "running");
    EXPECT_NE(run.errors.find("it is a folder"), std::string::npos) << run.errors;
    EXPECT_TRUE(fs::is_directory(dir / "folder.json"));

    std::ofstream(dir / "file") << "not a folder";
    run = RunSim(dir, "--start --frames 5 --data-dir " + Quoted(dir / "file"));
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors.find("cannot lock the data folder"), std::string::npos) << run.errors;

    run = RunSim(dir, "--start --frames 5 --screenshot " + Quoted(dir / "folder.json") + data);
    if (run.summary.is_object() && !run.summary.contains("failedWrites") &&
        run.summary["screenshots"].empty())
        GTEST_SKIP() << "no GLES 3 context on this machine";
    EXPECT_EQ(run.exitCode, 3) << run.errors;
    EXPECT_EQ(run.summary["failedWrites"],
              nlohmann::json::array({"screenshot " + (dir / "folder.json").string()}));
}

// A path from the command line may hold any bytes; the summary still comes out, as JSON.
TEST_F(SimulatorRun, APathThatIsNotUtf8ReachesTheSummarySafely) {
    const fs::path level = dir / "lev\xff\xfe.json";
    fs::copy_file(fs::path(GR_ASSETS_DIR) / "levels/level01.json", level);
    SimRun run = RunSim(dir, "--start --frames 5 --level-file " + Quoted(level) + data);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    ASSERT_TRUE(run.summary.is_object());
    EXPECT_EQ(run.summary["levelFile"], (dir / "lev\xEF\xBF\xBD\xEF\xBF\xBD.json").string());

    run = RunSim(dir, "--start --frames 5 --level-file " + Quoted(level) + " --record " +
                          Quoted(dir / "r.json") + data);
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_NE(run.errors.find("not UTF-8"), std::string::npos) << run.errors;
}

}  // namespace
