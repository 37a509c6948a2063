// Levels written as a course: what a course entry makes (gates in pairs, heights over plateaus,
// the rival's speed), that a level made this way passes the level check, and that mistakes in
// a course, whether the translation or the level check finds them, name the course file and
// the entry at fault.
#include <gtest/gtest.h>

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
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/MeshRenderer.h"
#include "game/camera/TransformRotator.h"
#include "game/characters/Character.h"
#include "game/race/CourseForm.h"
#include "game/race/LevelLayout.h"
#include "game/race/LevelValidator.h"
#include "game/shooting/SlowDownArea.h"
#include "game/world/MultiTargetDoor.h"
#include "game/world/Obstacle.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using engine::SceneObject;
using nlohmann::json;

// The base course for the tests below, and a valid one: each mistake case edits one aspect of a
// fresh copy. Other code depends on its numbers and order. The mistakes address entries by index
// (the gates are 1 and 3, the plateau 2, the bombs 6, so an appended entry is 7), and the first
// test counts what the entries make. Insert or reorder an entry and both have to be updated.
json SmallCourse() {
    return json::parse(R"({
      "name": "Trial",
      "theme": "meadow",
      "length": 120,
      "rival": {"speed": 1.1, "stun": 2, "aim": "sharp"},
      "course": [
        {"at": 15, "coins": "player", "count": 3},
        {"at": 30, "gate": "any", "targets": "turning"},
        {"at": 33, "plateau": {"height": 1, "length": 40, "ramp": 4}},
        {"at": 55, "gate": "strict"},
        {"at": 58, "coins": "rival"},
        {"at": 85, "mud": 5},
        {"at": 95, "bomb": "middle", "count": 3}
      ]
    })");
}

// Gives a test the real assets, the game scene's layer names and a temporary folder. A course is
// written to that folder and mounted under a content path, so the level check reads it the way it
// reads a level file.
class CourseForm : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        // The asset database is reached through one global accessor, so errors recorded by an
        // earlier test are dropped here.
        engine::AssetDatabase::Get().ClearErrors();
        std::ifstream in(fs::path(GR_ASSETS_DIR) / "scenes/game.json");
        const json scene = json::parse(in);
        engine::Layers::Reset();
        // Layer names come from the game scene itself, so the check sees the names the game uses.
        // The JSON keys are the layer numbers as text, hence the stoi.
        for (auto& [key, name] : scene["layers"].items())
            engine::Layers::SetName(std::stoi(key), name.get<std::string>());
        m_dir = test::UniqueTempDir("course-form");
        fs::create_directories(m_dir);
    }
    void TearDown() override {
        // With an error_code, remove_all reports a failure instead of throwing, so a file that
        // cannot be deleted does not fail the test.
        std::error_code ec;
        fs::remove_all(m_dir, ec);
        engine::Log::SetEcho(true);
    }
    // Writes the course to disk, mounts it and returns the content path. Callers need that path
    // for more than loading, since problem messages begin with it.
    std::string Mount(const json& course, const std::string& name) {
        const fs::path file = m_dir / (name + ".json");
        // The stream is a temporary: it is flushed and closed at the end of this statement, before
        // the file is mounted and read.
        std::ofstream(file) << course.dump(2);
        const std::string content = "levels/course_" + name + ".json";
        engine::AssetDatabase::Get().MountFile(content, file.string());
        return content;
    }
    fs::path m_dir;
};

// Collects the objects whose names begin with `prefix`, in the order the component search returns
// them. The tests index into the result, so that order matters.
std::vector<const SceneObject*> Named(const SceneObject& root, const std::string& prefix) {
    std::vector<const SceneObject*> out;
    for (auto* t : root.GetComponentsInChildren<engine::Transform>())
        if (t->sceneObject().name.rfind(prefix, 0) == 0) out.push_back(&t->sceneObject());
    return out;
}

TEST_F(CourseForm, MakesTheLevelItDescribesAndItPassesTheLevelCheck) {
    const std::string path = Mount(SmallCourse(), "small");
    const std::vector<std::string> problems = LevelValidator::CheckFile(path);
    // Each problem becomes a failure of its own, so one run lists them all rather than just the
    // first.
    for (const std::string& p : problems) ADD_FAILURE() << p;
    const SceneObject* level = engine::AssetDatabase::Get().LoadTemplate(path);
    ASSERT_NE(level, nullptr);
    EXPECT_EQ(level->name, "Trial");
    EXPECT_FLOAT_EQ(level->transform().FindChild("End Player")->position().z, 120);

    // Gates come in pairs, one per lane at one z, with the rule asked for.
    const auto gates = level->GetComponentsInChildren<Obstacle>();
    // Two gate entries make two gates each. This is an ASSERT because the lines below index up to
    // gates[3].
    ASSERT_EQ(gates.size(), 4u);
    // Steps pair by pair: the player's gate comes first and the rival's second, so gates 0 and 1
    // are from the entry at 30 m, 2 and 3 from the one at 55 m.
    for (size_t i = 0; i < 4; i += 2) {
        const engine::Vec3 a = gates[i]->transform().position(), b = gates[i + 1]->transform().position();
        EXPECT_FLOAT_EQ(a.x, course_form::PLAYER_X);
        EXPECT_FLOAT_EQ(b.x, course_form::RIVAL_X);
        EXPECT_FLOAT_EQ(a.z, b.z);
    }
    EXPECT_EQ(gates[0]->GetComponent<MultiTargetDoor>()->doorType, MultiTargetDoor::DoorType::AnyHit);
    EXPECT_EQ(gates[2]->GetComponent<MultiTargetDoor>()->doorType, MultiTargetDoor::DoorType::AllSwitch);
    // Turning targets turn on both gates of their pair, and only there.
    for (size_t i = 0; i < 4; ++i) {
        const engine::Transform* targets = gates[i]->transform().FindChild("Targets");
        ASSERT_NE(targets, nullptr);
        // Only the entry at 30 m asks for turning targets, so a rotator is expected for i = 0 and
        // 1 and none for 2 and 3.
        EXPECT_EQ(targets->sceneObject().GetComponent<TransformRotator>() != nullptr, i < 2) << "gate " << i;
    }
    // The second pair stands on the plateau's top, and so does the coin beside it.
    EXPECT_FLOAT_EQ(gates[2]->transform().position().y, 1);
    const auto coins = Named(*level, "Coin ");
    // Three coins from the player's row at 15 m, then the single rival coin at 58 m, which is
    // therefore coins[3].
    ASSERT_EQ(coins.size(), 4u);
    // The plateau's height of 1 plus the 0.9 m at which a coin hangs over its ground.
    EXPECT_FLOAT_EQ(coins[3]->transform().position().y, 1.9f);
    // The second coin of the row that begins at 15 m: coins in a row are 2 m apart.
    EXPECT_FLOAT_EQ(coins[1]->transform().position().z, 17);
    // A coin's face spins where it is drawn (nothing collides with it or reads it): no rotator.
    for (const SceneObject* coin : coins) {
        const engine::Transform* face = coin->transform().FindChild("Visual");
        ASSERT_NE(face, nullptr);
        const auto* drawn = face->sceneObject().GetComponent<engine::MeshRenderer>();
        ASSERT_NE(drawn, nullptr);
        EXPECT_EQ(drawn->spin.speed, 200.0f);
        EXPECT_EQ(drawn->spin.axis, engine::Vec3(0, 0, 1));
        EXPECT_EQ(face->sceneObject().GetComponent<TransformRotator>(), nullptr);
    }

    // The rival runs 1.1 times as fast as the player: its cap is below that by the drive's step.
    const auto [player, rival] = LevelLayout::FindRacers(*level);
    ASSERT_NE(rival, nullptr);
    // The step is added back to the cap before comparing, since the speed reached is the cap plus
    // one drive step. The tolerance absorbs float rounding in the sum and the product.
    EXPECT_NEAR(rival->maxMoveSpeed + course_form::DRIVE_STEP_SPEED, 1.1f * course_form::PLAYER_RUN_SPEED, 1e-4f);
    EXPECT_FLOAT_EQ(rival->disableMoveTimeOnEnemyShot, 2);

    // Mud across both lanes that brakes harder than the drive pushes.
    const auto muds = level->GetComponentsInChildren<SlowDownArea>();
    ASSERT_EQ(muds.size(), 1u);
    EXPECT_GT(muds[0]->maxChange, 30);
    EXPECT_EQ(Named(*level, "Bomb ").size(), 3u);
}

// The course a designer copies from assets/levels/README.md is a level that plays.
TEST_F(CourseForm, TheDesignersExamplePassesTheLevelCheck) {
    std::ifstream in(fs::path(GR_ASSETS_DIR) / "levels/README.md");
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    json example;
    // Goes through the json blocks until one is an object with a "course" member, so other
    // examples in the notes may stand before it.
    for (size_t open = text.find("```json\n"); open != std::string::npos && !example.is_object();
         open = text.find("```json\n", open + 1)) {
        // Skips the opening fence: three backticks, "json" and the newline are 8 characters.
        const size_t begin = open + 8;
        // The last argument turns parse exceptions off. A block that is not valid JSON gives a
        // discarded value, which is_object() rejects, and the search goes on.
        json block = json::parse(text.substr(begin, text.find("```", begin) - begin), nullptr, false);
        if (block.is_object() && block.contains("course")) example = block;
    }
    ASSERT_TRUE(example.is_object()) << "no course example in assets/levels/README.md";
    const std::string path = Mount(example, "readme");
    for (const std::string& p : LevelValidator::CheckFile(path)) ADD_FAILURE() << p;
}

struct Mistake {
    // Serves as the test's name suffix and as the course's file name, so it must be unique and
    // made of letters, digits or underscores.
    const char* name;
    std::function<void(json&)> change;
    const char* expected;  // a part of the first problem
    const char* position;  // where in the course file it is
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Mistake. Failures then show the case's name.
void PrintTo(const Mistake& m, std::ostream* out) {
    *out << m.name;
}

// CourseForm is already a Test, so only the parameter interface is added; TestWithParam would
// bring in a second Test base.
class CourseMistake : public CourseForm, public ::testing::WithParamInterface<Mistake> {};

// Only the first problem is examined, as one mistake may lead to further ones. It must begin with
// the content path and position, for example "levels/course_NoAt.json: /course/1: ", and contain
// the expected words anywhere.
TEST_P(CourseMistake, IsRefusedNamingTheCourseEntry) {
    const Mistake& m = GetParam();
    json course = SmallCourse();
    m.change(course);
    const std::string path = Mount(course, m.name);
    const std::vector<std::string> problems = LevelValidator::CheckFile(path);
    ASSERT_FALSE(problems.empty()) << "accepted";
    const std::string prefix = path + m.position;
    EXPECT_EQ(problems[0].rfind(prefix, 0), 0u) << problems[0];
    EXPECT_NE(problems[0].find(m.expected), std::string::npos) << problems[0];
}

// Positions are JSON pointers into the edited course. The distances follow from the plateau at 33
// m with its 4 m ramp, which ends at 37 m: a gate at 35 m is on the ramp, and one at 50 m is 13 m
// past it, inside the 17 m limit, while the unedited gate at 55 m is 18 m past it.
INSTANTIATE_TEST_SUITE_P(
    Courses, CourseMistake,
    ::testing::Values(
        // Found while translating.
        Mistake{"NoLength", [](json& c) { c.erase("length"); }, "no \"length\"", ": "},
        Mistake{"UnknownLane", [](json& c) { c["course"][0]["coins"] = "centre"; },
                "expected the lane of the coins: one of \"player\", \"rival\", \"middle\"", ": /course/0/coins: "},
        Mistake{"CoinsAtTheEdge", [](json& c) { c["course"][0]["coins"] = "player edge"; },
                "expected the lane of the coins", ": /course/0/coins: "},
        Mistake{"BombOnARacersLane", [](json& c) { c["course"][6]["bomb"] = "rival"; },
                "expected where the prop stands: one of \"middle\", \"player edge\", \"rival edge\"",
                ": /course/6/bomb: "},
        Mistake{"UnknownMember", [](json& c) { c["course"][1]["count"] = 2; },
                "\"count\" is not a member of a gate pair", ": /course/1/count: "},
        Mistake{"NoKind", [](json& c) { c["course"][1].erase("gate"); }, "a feature names its kind",
                ": /course/1: "},
        Mistake{"TwoKinds", [](json& c) { c["course"][1]["bomb"] = "middle"; }, "one feature per entry",
                ": /course/1: "},
        Mistake{"NoAt", [](json& c) { c["course"][1].erase("at"); }, "no \"at\"", ": /course/1: "},
        Mistake{"UnknownTargetMotion", [](json& c) { c["course"][1]["targets"] = "sliding"; },
                "how the gate's targets move: one of \"still\", \"turning\"", ": /course/1/targets: "},
        Mistake{"UnknownGateRule", [](json& c) { c["course"][1]["gate"] = "every"; }, "the gate's rule",
                ": /course/1/gate: "},
        Mistake{"SteepRamp", [](json& c) { c["course"][2]["plateau"]["ramp"] = 0.5; },
                "expected metres along the course of each ramp, from 1 to 40", ": /course/2/plateau/ramp: "},
        Mistake{"TooSteepForItsHeight", [](json& c) {
                    // A rise of 3 m over 2 m is about 56 degrees. The ramp length itself is within
                    // the allowed 1 to 40, so it is the slope that gets refused.
                    c["course"][2]["plateau"]["height"] = 3;
                    c["course"][2]["plateau"]["ramp"] = 2;
                },
                "steeper than 45 degrees", ": /course/2/plateau/ramp: "},
        Mistake{"OverlappingPlateaus",
                [](json& c) { c["course"].push_back({{"at", 70}, {"plateau", {{"height", 0.5}}}}); },
                "overlaps the one of /course/2", ": /course/7/plateau: "},
        Mistake{"GateOnARamp", [](json& c) { c["course"][1]["at"] = 35; }, "the gate at 35 m stands on a ramp",
                ": /course/1: "},
        Mistake{"GateJustPastARamp", [](json& c) { c["course"][3]["at"] = 50; },
                "the gate at 50 m has a ramp within the 17 m before it", ": /course/3: "},
        Mistake{"RivalTooFast", [](json& c) { c["rival"]["speed"] = 5; },
                "the rival's running speed relative to the player's, from 0.5 to 2", ": /rival/speed: "},
        Mistake{"UnknownAim", [](json& c) { c["rival"]["aim"] = "perfect"; }, "\"wild\", \"casual\"",
                ": /rival/aim: "},
        Mistake{"UnknownTheme", [](json& c) { c["theme"] = "volcano"; }, "no theme \"volcano\"", ": /theme: "},
        Mistake{"ThemeOutsideTheFolder", [](json& c) { c["theme"] = "../levels/level01"; },
                "the name of a theme in themes/", ": /theme: "},
        Mistake{"RunawayLength", [](json& c) { c["length"] = 1e12; }, "from 20 to 2000", ": /length: "},
        Mistake{"RunawayCount", [](json& c) { c["course"][0]["count"] = 100000; }, "from 1 to 20",
                ": /course/0/count: "},
        // Found by the level check, named at the course entry that made it.
        Mistake{"GateAtTheStart", [](json& c) { c["course"][1]["at"] = 4; }, "too near the start",
                ": /course/1: "},
        Mistake{"CoinUpHigh", [](json& c) { c["course"][0]["height"] = 6; }, "floats 5.2 m above the ground",
                ": /course/0: "},
        Mistake{"CoinUnderTheGround", [](json& c) { c["course"][0]["height"] = -1; }, "is under the ground",
                ": /course/0: "}),
    [](const ::testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

}  // namespace
