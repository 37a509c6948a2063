// The development-build debug keys: Down held stops the player and pushes it back, Up drives
// again, W and S nudge the coin display only. Release builds ignore them.
#include "RaceFixture.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"

namespace race_test {
namespace {

// Feeds scripted key presses to the input module during a running race and checks the player and
// the coin display. StartWithBodies sets the editor flag, connects the keys and runs five frames,
// so both tests start from the same running race and differ only in that flag.
class DebugKeys : public RaceTest {
protected:
    engine::ScriptedInput keys;

    void StartWithBodies(bool editor) {
        engine::Application::SetIsEditor(editor);
        engine::InputModule::Current()->SetBackend(&keys);
        AddLevel("Level 1");
        AddBodies(false);
        Started();
        gm->StartGame();
        Frame(5);
    }
    void TearDown() override {
        // The module must let go of keys before the fixture that owns them is destroyed; it is
        // looked up again because there may be none.
        if (auto* m = engine::InputModule::Current()) m->SetBackend(nullptr);
        RaceTest::TearDown();
    }
};

TEST_F(DebugKeys, MoveTheRacerAndTheCoinDisplayInTheEditor) {
    StartWithBodies(true);
    keys.KeyDown(engine::KeyCode::DownArrow);
    Frame(3);
    EXPECT_FALSE(gm->player->moving);
    EXPECT_EQ(gm->player->rigidbody()->velocity(), Vec3(0, 0, -1.5f));
    keys.KeyUp(engine::KeyCode::DownArrow);
    keys.KeyDown(engine::KeyCode::UpArrow);
    Frame(1);
    EXPECT_TRUE(gm->player->moving);

    keys.KeyDown(engine::KeyCode::W);
    Frame(1);
    keys.KeyUp(engine::KeyCode::W);
    // A second press, held for three frames, adds 1 to the 1 of the first press, so the display
    // reads 2.
    keys.KeyDown(engine::KeyCode::W, 1);
    Frame(3);
    EXPECT_EQ(coinText->value(), 2) << "once per press";
    keys.KeyDown(engine::KeyCode::S);
    Frame(1);
    EXPECT_EQ(coinText->value(), 1);
    EXPECT_EQ(User::instance().coins, 0) << "the record is unchanged";
}

TEST_F(DebugKeys, AreIgnoredOutsideTheEditor) {
    StartWithBodies(false);
    keys.KeyDown(engine::KeyCode::DownArrow);
    keys.KeyDown(engine::KeyCode::W);
    Frame(3);
    EXPECT_TRUE(gm->player->moving);
    EXPECT_GT(gm->player->rigidbody()->velocity().z, 0);
    EXPECT_EQ(coinText->value(), 0);
}

}  // namespace
}  // namespace race_test
