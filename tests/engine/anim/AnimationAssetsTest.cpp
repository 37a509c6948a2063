// Clip and controller files: the shipped racer and door controllers load and pick their clips
// from the parameters the game drives; broken files are refused with the file and position.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "engine/anim/Animator.h"
#include "engine/content/AssetDatabase.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "support/TempDir.h"

using namespace engine;

namespace {

// The asset database and the log are process-wide, so each test sets them up itself. Clearing the
// errors first makes errors()[0] in a failed assertion the first error of this test's own load.
struct ShippedAssets : ::testing::Test {
    void SetUp() override {
        Log::SetEcho(false);
        AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        AssetDatabase::Get().ClearErrors();
    }
    void TearDown() override { Log::SetEcho(true); }
};

TEST_F(ShippedAssets, RacerControllerPlaysAClipForEveryRacerState) {
    auto controller = AssetDatabase::Get().LoadAsset<AnimatorController>("animations/racer.controller.json");
    ASSERT_TRUE(controller) << (AssetDatabase::Get().errors().empty() ? ""
                                                                      : AssetDatabase::Get().errors()[0]);
    for (const char* p : {"State", "Run Speed", "Jump Random", "Win", "Aim X", "Aim Y", "Shot"})
        EXPECT_NE(controller->FindParameter(p), nullptr) << p;

    Engine e;
    SceneObject* racer = e.scene().CreateObject("Racer");
    SceneObject* body = racer->CreateChild("Body");
    body->transform().SetLocalPosition({0, 0.9f, 0});
    for (const char* part : {"Head", "Arm L", "Arm R", "Leg L", "Leg R"}) body->CreateChild(part);
    auto* animator = racer->AddComponent<Animator>();
    animator->controller = controller;

    struct Case {
        int state;
        const char* expectedState;
        const char* clip;
    };
    const Case cases[] = {{1, "Run", "Run"},     {2, "InAir", "Jump Tuck"}, {3, "InAirAim", "Aim"},
                          {4, "Falled", "Fall"}, {100, "Cheer", "Cheer"},   {0, "Idle", "Idle"}};
    for (const Case& c : cases) {
        animator->SetInteger("State", c.state);
        animator->SetFloat("Run Speed", 1);
        e.Step(2, 0.1f);
        SCOPED_TRACE(c.state);
        // currentState() is an index into controller->states. A negative one must stop the test
        // here, because the cast to size_t would turn it into a huge index.
        ASSERT_GE(animator->currentState(), 0);
        const AnimatorState& s = controller->states[static_cast<size_t>(animator->currentState())];
        EXPECT_EQ(s.name, c.expectedState);
        ASSERT_TRUE(s.clip);
        EXPECT_EQ(s.clip->name, c.clip);
        EXPECT_GT(s.clip->length, 0);
    }
    // The last case left State at 0; with 100 set again, Cheer is the state to return to once the
    // jump is over.
    animator->SetInteger("State", 100);
    animator->SetTrigger("Win");
    e.Step(1, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Win Jump") << "the trigger gives one jump for joy";
    // Eight steps of 0.1 s are time enough for the jump to end, and the spent trigger must not
    // start it again.
    e.Step(8, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Cheer");
}

TEST_F(ShippedAssets, DoorControllerOpensOnTheBoolAndClosesBack) {
    auto controller = AssetDatabase::Get().LoadAsset<AnimatorController>("animations/door.controller.json");
    ASSERT_TRUE(controller);
    Engine e;
    SceneObject* door = e.scene().CreateObject("Door");
    SceneObject* leaf = door->CreateChild("Leaf");
    auto* animator = door->AddComponent<Animator>();
    animator->controller = controller;
    e.Step(2, 0.1f);
    EXPECT_EQ(animator->currentStateName(), "Closed");
    animator->SetBool("Opened", true);
    e.Step(10, 0.1f);
    // The leaf turns by -100 degrees about y, which reads back as 360 - 100 = 260. Ten steps give
    // it a full second to get there.
    EXPECT_NEAR(leaf->transform().localEulerAngles().y, 260, 0.5f) << "swung open by 100 degrees";
    animator->SetBool("Opened", false);
    e.Step(10, 0.1f);
    // The closed leaf is compared by the angle between rotations, because an Euler y a hair below
    // zero could read as nearly 360.
    EXPECT_NEAR(Angle(leaf->transform().localRotation(), QuatIdentity()), 0, 1e-3f);
}

struct BrokenFiles : ::testing::Test {
    std::filesystem::path root = test::UniqueTempDir("gr-anim-assets");
    void SetUp() override {
        Log::SetEcho(false);
        std::filesystem::create_directories(root / "animations");
        AssetDatabase::Get().SetRoot(root.string());
        AssetDatabase::Get().ClearErrors();
    }
    void TearDown() override {
        // The database outlives this test, so it goes back to the shipped assets before the
        // scratch folder disappears.
        AssetDatabase::Get().SetRoot(GR_ASSETS_DIR);
        std::filesystem::remove_all(root);
        Log::SetEcho(true);
    }
    // The temporary stream closes at the end of the statement, so the text is written out before a
    // load reads it.
    void Write(const char* name, const char* text) { std::ofstream(root / "animations" / name) << text; }
    // Errors add up over the loads of one test, and this searches all of them for a part of the
    // message. An expectation that names its file therefore cannot be met by another file's error.
    bool Reported(const std::string& text) const {
        for (auto& e : AssetDatabase::Get().errors())
            if (e.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(BrokenFiles, AreRefusedWithFileAndPosition) {
    Write("wave.json", R"({"tracks": [{"path": "Arm", "rotation": [[0.5, [0, 0, 0]], [0.2, [0, 0, 90]]]}]})");
    // The key's value has two numbers where a position needs three. The reported path
    // /tracks/0/position/0/1 leads to track 0, its first position key, and element 1 of that key,
    // the value after the time.
    Write("bad_key.json", R"({"tracks": [{"path": "Arm", "position": [[0, [0, 1]]]}]})");
    // Two mistakes in one file: a condition on the undeclared 'Sate', and an equals test on a
    // trigger. Both are expected in the error list, so checking must go on after the first.
    Write("typo.controller.json",
          R"({"parameters": [{"name": "State", "type": "Int"}, {"name": "Win", "type": "Trigger"}],
        "states": [{"name": "Run", "when": [{"param": "Sate", "equals": 1}]},
                   {"name": "Win", "when": [{"param": "Win", "equals": 1}]}]})");
    auto& db = AssetDatabase::Get();
    EXPECT_FALSE(db.LoadAsset<AnimationClip>("animations/wave.json"));
    EXPECT_TRUE(Reported("animations/wave.json: /tracks/0: keys must be in time order"))
        << db.errors().size();
    EXPECT_FALSE(db.LoadAsset<AnimationClip>("animations/bad_key.json"));
    EXPECT_TRUE(Reported("animations/bad_key.json: /tracks/0/position/0/1"));
    EXPECT_FALSE(db.LoadAsset<AnimatorController>("animations/typo.controller.json"));
    EXPECT_TRUE(
        Reported("animations/typo.controller.json: /states/0/when/0: parameter 'Sate' is not declared"));
    EXPECT_TRUE(Reported("/states/1/when/0: a bool or trigger is tested"));
}

// The file gives neither length nor loop: the length comes from the key at 0.4 and loop stays
// false.
TEST_F(BrokenFiles, ClipWithoutLengthLastsUntilItsLastKey) {
    Write("nod.json", R"({"tracks": [{"path": "Head", "rotation": [[0, [0, 0, 0]], [0.4, [20, 0, 0]]]}]})");
    auto clip = AssetDatabase::Get().LoadAsset<AnimationClip>("animations/nod.json");
    ASSERT_TRUE(clip);
    EXPECT_FLOAT_EQ(clip->length, 0.4f);
    EXPECT_FALSE(clip->loop);
}

}  // namespace
