// The level check over the example level of assets/levels/README.md (so the example a designer
// copies is a level that plays) and over broken variants of it, each refused with its reason and
// the JSON position of the entry at fault.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "engine/content/AssetDatabase.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "game/race/LevelValidator.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using nlohmann::json;

std::string ReadFile(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The designers' notes' first ```json block that is a template (the course example comes before).
json ExampleLevel() {
    const std::string text = ReadFile(fs::path(GR_ASSETS_DIR) / "levels/README.md");
    for (size_t open = text.find("```json\n"); open != std::string::npos; open = text.find("```json\n", open + 1)) {
        const size_t begin = open + 8;
        const size_t close = text.find("```", begin);
        json block = json::parse(text.substr(begin, close - begin), nullptr, false);
        if (block.is_object() && block.contains("children")) return block;
    }
    return {};
}

json& Child(json& level, const std::string& name) {
    for (json& c : level["children"])
        if (c.value("name", "") == name) return c;
    static json none;
    ADD_FAILURE() << "the example has no " << name;
    return none;
}
void Remove(json& level, const std::string& name) {
    auto& kids = level["children"];
    for (auto it = kids.begin(); it != kids.end(); ++it)
        if (it->value("name", "") == name) {
            kids.erase(it);
            return;
        }
    ADD_FAILURE() << "the example has no " << name;
}

// Adds a ground piece (a copy of the ground box, its visual included) as the last child of the root.
json& AddPiece(json& level, const std::string& name, std::vector<float> position, std::vector<float> size) {
    json piece = Child(level, "Ground");
    piece["name"] = name;
    piece["position"] = position;
    piece["components"][0]["size"] = size;
    piece["children"][0]["scale"] = size;
    level["children"].push_back(piece);
    return level["children"].back();
}

// Shortens the example's ground to z 0..30 and adds a piece after it.
json& GroundThenPiece(json& level, const std::string& name, std::vector<float> position, std::vector<float> size) {
    json& g = Child(level, "Ground");
    g["position"] = {0, -0.5, 15};
    g["components"][0]["size"] = {8, 1, 30};
    return AddPiece(level, name, position, size);
}

// A ramp of `degrees` from the top of the ground at z 30 up onto a block whose top is `rise`
// higher: a plank 0.2 m thick, turned about x so its top runs from the ground's edge to the block's.
void RampOntoRaisedEnd(json& level, float degrees, float rise) {
    const float pi = 3.14159265f, a = degrees * pi / 180, run = rise / std::tan(a);
    GroundThenPiece(level, "Raised End", {0, rise - 0.5f, 42 + run}, {8, 1, 24});
    json& ramp = GroundThenPiece(level, "Ramp", {0, 0, 0}, {8, 0.2f, rise / std::sin(a)});
    // The top's middle less half the thickness along the plank's up direction (0, cos a, -sin a).
    ramp["position"] = {0, rise / 2 - 0.1f * std::cos(a), 30 + run / 2 + 0.1f * std::sin(a)};
    ramp["rotation"] = {-degrees, 0, 0};
}

// Puts `entry` first among the root's children, so it is /children/0.
void Prepend(json& level, json entry) {
    level["children"].insert(level["children"].begin(), std::move(entry));
}

struct Row {
    const char* name;
    std::function<void(json&)> change;
    const char* expected;  // "" : the level plays; else a part of the one problem reported
    const char* position;  // the JSON position of that problem
};

std::string RowName(const ::testing::TestParamInfo<Row>& info) {
    return info.param.name;
}
// A failure names the row, not the bytes of the struct.
void PrintTo(const Row& row, std::ostream* out) {
    *out << row.name;
}

class LevelCheck : public ::testing::TestWithParam<Row> {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        engine::AssetDatabase::Get().ClearErrors();
        const json scene = json::parse(ReadFile(fs::path(GR_ASSETS_DIR) / "scenes/game.json"));
        engine::Layers::Reset();
        for (auto& [key, name] : scene["layers"].items())
            engine::Layers::SetName(std::stoi(key), name.get<std::string>());
        m_dir = test::UniqueTempDir("level-check");
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        engine::Log::SetEcho(true);
    }
    std::vector<std::string> CheckJson(const json& level, const std::string& name) {
        const fs::path file = m_dir / (name + ".json");
        std::ofstream(file) << level.dump(2);
        const std::string content = "levels/check_" + name + ".json";
        engine::AssetDatabase::Get().MountFile(content, file.string());
        return LevelValidator::CheckFile(content);
    }
    fs::path m_dir;
};

TEST_P(LevelCheck, RefusesWhatCannotBeRacedAndAcceptsWhatPlays) {
    const Row& row = GetParam();
    json level = ExampleLevel();
    ASSERT_TRUE(level.is_object()) << "no ```json example level in assets/levels/README.md";
    row.change(level);
    const std::vector<std::string> problems = CheckJson(level, row.name);
    if (std::string(row.expected).empty()) {
        EXPECT_TRUE(problems.empty()) << "refused a level that plays:\n"
                                      << (problems.empty() ? "" : problems[0]);
        return;
    }
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "accepted" : problems[0] + "\n" + problems[1]);
    EXPECT_NE(problems[0].find(row.expected), std::string::npos) << problems[0];
    const std::string prefix = std::string("levels/check_") + row.name + ".json: " + row.position + ": ";
    EXPECT_EQ(problems[0].rfind(prefix, 0), 0u) << problems[0];
}

INSTANTIATE_TEST_SUITE_P(
    ExampleAndBrokenLevels, LevelCheck,
    ::testing::Values(
        Row{"TheExample", [](json&) {}, "", ""},
        Row{"NoFinish", [](json& l) { Remove(l, "Finish"); }, "no \"Finish\"", "/"},
        Row{"FinishBeforeTheEnd",
            [](json& l) {
                Child(l, "Finish")["position"] = {-1.5, 1, 20};
            },
            "not past \"End Player\"", "/children/11"},
        Row{"FinishNotATrigger", [](json& l) { Child(l, "Finish")["components"][0]["isTrigger"] = false; },
            "not a trigger", "/children/11"},
        // A designer's silent mistakes, one row each.
        Row{"GateOnOneLaneOnly", [](json& l) { Remove(l, "Gate Rival"); },
            "\"Gate Player\" at z 25 stands on the player's lane only", "/children/8"},
        Row{"GatePairNotLevel", [](json& l) { Child(l, "Gate Rival")["position"] = {1.5, 0, 28}; },
            "are not level with each other", "/children/9"},
        Row{"PlayerTargetOverTheRivalsLane",
            [](json& l) {
                Child(l, "Gate Player")["override"] = {{{"path", "Targets/Target A"}, {"position", {2.25, 3.35, 0}}}};
            },
            "target \"Target A\" of gate \"Gate Player\" stands over the rival's lane",
            "/children/8 (inside the instance of templates/gate.json)"},
        Row{"BothGatesOnTheRivalsSide", [](json& l) { Child(l, "Gate Player")["position"] = {1.5, 0, 25}; },
            "both gates of the pair at z 25 (\"Gate Player\" and \"Gate Rival\") stand on the rival's lane",
            "/children/9"},
        Row{"GateNearTheStart",
            [](json& l) {
                Child(l, "Gate Player")["position"] = {-1.5, 0, 4};
                Child(l, "Gate Rival")["position"] = {1.5, 0, 4};
            },
            "\"Gate Player\" at z 4 is too near the start: its stop area (from z -3.5) does not stand ahead",
            "/children/8"},
        Row{"DoorWithoutTargets",
            [](json& l) {
                Child(l, "Gate Rival")["override"] = {
                    {{"path", ""}, {"component", "MultiTargetDoor"}, {"targets", json::array()}}};
            },
            "MultiTargetDoor has no targets", "/children/9"},
        Row{"FinaleBeforeTheEnd",
            [](json& l) {
                // Its Finish line (15 m on) is past the end marker; the finale itself is not.
                Remove(l, "Finish");
                l["children"].push_back({{"instance", "templates/finale.json"}, {"name", "Finale"}, {"position", {-1.5, 0, 30}}});
            },
            "the finale \"Finale\" starts at z 30, before \"End Player\" (z 40)", "/children/11"},
        Row{"FinaleAtTheEnd",
            [](json& l) {
                Remove(l, "Finish");
                l["children"].push_back({{"instance", "templates/finale.json"}, {"name", "Finale"}, {"position", {-1.5, 0, 40}}});
            },
            "", ""},
        Row{"CoinUnderTheGround", [](json& l) { Child(l, "Coin 1")["position"] = {-1.5, -1, 10}; },
            "coin \"Coin 1\" is under the ground", "/children/7"},
        Row{"CoinUpHigh", [](json& l) { Child(l, "Coin 1")["position"] = {-1.5, 6, 10}; },
            "coin \"Coin 1\" floats 5.2 m above the ground", "/children/7"},
        Row{"CoinBesideTheCourse", [](json& l) { Child(l, "Coin 1")["position"] = {-9, 0.9, 10}; },
            "coin \"Coin 1\" has no ground under it", "/children/7"},
        Row{"CoinNotATrigger", [](json& l) { Child(l, "Coin 1")["components"][0]["isTrigger"] = false; },
            "coin \"Coin 1\" is not a trigger", "/children/7"},
        Row{"MudOnASolidCollider", [](json& l) { Child(l, "Mud")["components"][0]["isTrigger"] = false; },
            "slowing area \"Mud\" is on a solid collider", "/children/10"},
        Row{"NoGround", [](json& l) { Remove(l, "Ground"); }, "no ground", "/"},
        Row{"NoGroundUnderTheEnd",
            [](json& l) {
                // Only the rival's side is long enough.
                json& g = Child(l, "Ground");
                g["position"] = {0, -0.5, 10};
                g["components"][0]["size"] = {8, 1, 30};
                json far = g;
                far["name"] = "Rival Side";
                far["position"] = {2.5, -0.5, 35};
                far["components"][0]["size"] = {3, 1, 20};
                l["children"].push_back(far);
            },
            "the player's lane has no ground under \"End Player\"", "/children/1"},
        Row{"ZeroLengthLane",
            [](json& l) {
                Child(l, "End AI")["position"] = {1.5, 0, 0};
            },
            "the opponent's lane has no length", "/children/3"},
        Row{"NoMarker", [](json& l) { Remove(l, "Begin AI"); }, "no direct child named \"Begin AI\"", "/"},
        // What only the game scene may hold: a race manager in a level reloaded the level for
        // ever, a second clock stalled the race, and a whole level inside a level was accepted.
        Row{"ARaceManagerInTheLevel",
            [](json& l) { Prepend(l, {{"name", "Manager"}, {"components", {{{"type", "GameManager"}}}}}); },
            "GameManager belongs to the game scene", "/children/0"},
        Row{"ASecondClock",
            [](json& l) {
                Prepend(l, {{"name", "Clock"},
                            {"components", {{{"type", "TimeManager"}, {"timeScaleChangeSpeed", 3.4e38}, {"slowDownScale", 3.4e38}}}}});
            },
            "TimeManager belongs to the game scene", "/children/0"},
        Row{"AnEffectManagerDeepInside",
            [](json& l) {
                Child(l, "Ground")["children"].push_back(
                    {{"name", "Effects"}, {"components", {{{"type", "EffectManager"}}}}});
            },
            "EffectManager belongs to the game scene", "/children/6/children/1"},
        Row{"ALevelInsideTheLevel",
            [](json& l) {
                json inner = {{"name", "Inner Level"}, {"children", json::array()}};
                for (const char* marker : {"Begin Player", "End Player", "Begin AI", "End AI"})
                    inner["children"].push_back({{"name", marker}});
                Prepend(l, inner);
            },
            "\"Inner Level\" holds a level of its own", "/children/0"},
        // A wheel of a million segments aborted on memory; 1e5 hung the level's first frame.
        Row{"AWheelOfAMillionSegments",
            [](json& l) {
                l["children"].push_back(
                    {{"instance", "templates/finale.json"},
                     {"name", "Finale"},
                     {"position", {-1.5, 0, 60}},
                     {"override", {{{"path", "Bonus Circle"}, {"component", "BonusCircle"}, {"partCount", 1000000}}}}});
            },
            "BonusCircle.partCount 1000000 is more than 360", "/children/12 (inside the instance of templates/finale.json)"},
        Row{"AWheelOfOneADegree",
            [](json& l) {
                l["children"].push_back(
                    {{"instance", "templates/finale.json"},
                     {"name", "Finale"},
                     {"position", {-1.5, 0, 60}},
                     {"override", {{{"path", "Bonus Circle"}, {"component", "BonusCircle"}, {"partCount", 360}}}}});
            },
            "", ""},
        // At 100 m/s a racer stepped over the gates and the Finish line and was never decided.
        Row{"RacerTooFast", [](json& l) { Child(l, "Opponent")["override"][0]["maxMoveSpeed"] = 100; },
            "maxMoveSpeed 100 m/s is faster than 25 m/s", "/children/5"},
        Row{"RacerAsFastAsAllowed", [](json& l) { Child(l, "Opponent")["override"][0]["maxMoveSpeed"] = 25; }, "",
            ""},
        Row{"RacerWithoutSpeed", [](json& l) { Child(l, "Opponent")["override"][0]["maxMoveSpeed"] = 0; },
            "maxMoveSpeed must be greater than 0", "/children/5"},
        // The course climbs a ramp onto a block 1 m high before the end markers.
        Row{"EndingOnRaisedGround", [](json& l) { RampOntoRaisedEnd(l, 14, 1); }, "", ""},
        // Steps from the ground onto the next piece at z 30: the highest a racer climbs, and more.
        Row{"StepJustClimbable", [](json& l) { GroundThenPiece(l, "Step", {0, -0.23f, 42}, {8, 1, 24}); }, "",
            ""},
        Row{"StepTooHigh", [](json& l) { GroundThenPiece(l, "Step", {0, -0.22f, 42}, {8, 1, 24}); },
            "both lanes rise a step of 0.28 m at z 30 onto \"Step\"", "/children/12"},
        Row{"StepOntoARotatedBox",
            [](json& l) {
                // Turned a quarter round the vertical with its sides swapped: the same outline.
                json& step = GroundThenPiece(l, "Step", {0, -0.1f, 42}, {24, 1, 8});
                step["rotation"] = {0, 90, 0};
            },
            "both lanes rise a step of 0.4 m at z 30 onto \"Step\"", "/children/12"},
        Row{"StepOnlyOnTheRivalsSide",
            [](json& l) { AddPiece(l, "Kerb", {2.5, -0.1f, 35}, {3, 1, 4}); },
            "the opponent's lane rises a step of 0.4 m at z 33 onto \"Kerb\"", "/children/12"},
        // As steep as racers run up here (70 degrees over a 1 m rise, played in the simulator).
        Row{"SteepRamp", [](json& l) { RampOntoRaisedEnd(l, 70, 1); }, "", ""},
        Row{"EndlessLane",
            [](json& l) {
                // Refused at once, not followed step by step for a million kilometres.
                Child(l, "End Player")["position"] = {-1.5, 0, 1e9};
                Child(l, "Finish")["position"] = {-1.5, 1, 1.1e9};
                Child(l, "Ground")["position"] = {0, -0.5, 0};
                Child(l, "Ground")["components"][0]["size"] = {8, 1, 2.4e9};
            },
            "the player's lane is too long to follow from \"Begin Player\"", "/children/0"},
        Row{"GroundOverheadIsNoStep",
            [](json& l) {
                // A bridge over the course, its underside 2 m up: racers run under it.
                AddPiece(l, "Bridge", {0, 2.15f, 20}, {8, 0.3f, 4});
            },
            "", ""},
        Row{"RotatedGround",
            [](json& l) {
                // The same box turned a quarter round the vertical with its sides swapped: only a
                // check that reads the rotation finds it under the lanes.
                json& g = Child(l, "Ground");
                g["rotation"] = {0, 90, 0};
                g["components"][0]["size"] = {60, 1, 8};
            },
            "", ""},
        Row{"Ramp",
            [](json& l) {
                json& g = Child(l, "Ground");
                g["position"] = {0, -0.5, 15};
                g["components"][0]["size"] = {8, 1, 30};
                json ramp = g;
                ramp["name"] = "Ramp";
                ramp["rotation"] = {-10, 0, 0};
                ramp["position"] = {0, 1.2, 42};
                ramp["components"][0]["size"] = {8, 1, 25};
                l["children"].push_back(ramp);
            },
            "", ""}),
    RowName);

TEST_F(LevelCheck, ARacerWhoseBulletHasNoMassIsRefused) {
    // A bullet of mass 0 is never launched: the racer would aim and never fire.
    engine::AssetDatabase::Get().MountFile("templates/check_massless_bullet.json",
                                           GR_FIXTURES_DIR "/shooting/massless_bullet.json");
    json level = ExampleLevel();
    Child(level, "Player")["override"] = {{{"path", "Body/Arm R/Elbow R/Hand/Weapon"},
                                           {"component", "Weapon"},
                                           {"bullet", {{"asset", "templates/check_massless_bullet.json"}}}}};
    const std::vector<std::string> problems = CheckJson(level, "massless_bullet");
    ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "accepted" : problems[0] + "\n" + problems[1]);
    EXPECT_NE(problems[0].find("Rigidbody.mass 0: it must be greater than 0"), std::string::npos) << problems[0];
    EXPECT_EQ(problems[0].rfind("levels/check_massless_bullet.json: /children/4 (inside the instance of", 0), 0u)
        << problems[0];
}

TEST_F(LevelCheck, ABrokenFileIsReportedWithItsNameAndNoLevel) {
    const fs::path file = m_dir / "broken.json";
    std::ofstream(file) << "{\"name\": \"x\", \"children\": [}";
    engine::AssetDatabase::Get().MountFile("levels/check_broken.json", file.string());
    const std::vector<std::string> problems = LevelValidator::CheckFile("levels/check_broken.json");
    ASSERT_FALSE(problems.empty());
    EXPECT_NE(problems[0].find("check_broken.json"), std::string::npos) << problems[0];
}

}  // namespace
