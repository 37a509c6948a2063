/*
 * Feeds scripted pointer and key events through the input module and checks what Input reports
 * after each frame. Events are queued on the script with a delay in frames, Frame takes those that
 * are due, and the static Input functions then answer for that frame. Down and up last for one
 * frame, while held follows the state left once the frame's events are applied.
 */
#include <gtest/gtest.h>

#include "engine/core/Engine.h"
#include "engine/input/Input.h"
#include "engine/input/InputModule.h"
#include "engine/input/ScriptedInput.h"

namespace {

using engine::Input;
using engine::KeyCode;
using engine::Vec2;

class ScriptedFrames : public ::testing::Test {
protected:
    // The script becomes the module's backend before any frame runs, so no real device takes part
    // in these tests.
    ScriptedFrames() { engine.GetModule<engine::InputModule>().SetBackend(&script); }

    // Groups the three button answers so that one comparison checks a whole frame.
    struct Pointer {
        bool down, held, up;
        bool operator==(const Pointer&) const = default;
    };
    static Pointer Read() {
        return {Input::GetMouseButtonDown(0), Input::GetMouseButton(0), Input::GetMouseButtonUp(0)};
    }

    engine::Engine engine;
    engine::ScriptedInput script;
};

TEST_F(ScriptedFrames, PointerDownHeldUpFrameByFrame) {
    script.Press({10, 20});
    script.Move({30, 40}, 2);
    script.Release({50, 60}, 3);
    const Pointer expected[] = {
        {true, true, false},    // press sampled
        {false, true, false},   // held
        {false, true, false},   // held, moved
        {false, false, true},   // released
        {false, false, false},  // nothing
    };
    // The position stays at the last event's point: frame 1 repeats (10, 20), and frame 4 still
    // reads the release point.
    const Vec2 positions[] = {{10, 20}, {10, 20}, {30, 40}, {50, 60}, {50, 60}};
    for (int f = 0; f < 5; ++f) {
        engine.Frame(1.0f / 60);
        EXPECT_EQ(Read(), expected[f]) << "frame " << f;
        EXPECT_EQ(Input::mousePosition(), positions[f]) << "frame " << f;
    }
    EXPECT_FALSE(script.HasPending());
}

TEST_F(ScriptedFrames, PressAndReleaseInOneFrameReadAsBothButNotHeld) {
    script.Press({1, 1});
    script.Release({2, 2});
    engine.Frame(1.0f / 60);
    // Both edges are reported even though they fall in the same frame; held is false because the
    // button ends the frame up, and the position is that of the later event.
    EXPECT_EQ(Read(), (Pointer{true, false, true}));
    EXPECT_EQ(Input::mousePosition(), Vec2(2, 2));
}

TEST_F(ScriptedFrames, RepeatedPressWhileHeldIsNotASecondDown) {
    script.Press({1, 1});
    // The button is already down, so this changes nothing, and neither does the second release
    // below.
    script.Press({1, 1}, 1);
    script.Release({1, 1}, 2);
    script.Release({1, 1}, 3);
    const Pointer expected[] = {
        {true, true, false}, {false, true, false}, {false, false, true}, {false, false, false}};
    for (const Pointer& e : expected) {
        engine.Frame(1.0f / 60);
        EXPECT_EQ(Read(), e);
    }
}

TEST_F(ScriptedFrames, OtherButtonsAreSeparate) {
    // The last two arguments are the delay and the button, so button 1 goes down in the next
    // frame.
    script.Press({5, 5}, 0, 1);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(Input::GetMouseButtonDown(1));
    EXPECT_FALSE(Input::GetMouseButton(0));
    EXPECT_FALSE(Input::GetMouseButtonDown(7));  // out of range reads as nothing
}

TEST_F(ScriptedFrames, KeysDownHeldUp) {
    script.KeyDown(KeyCode::Space);
    script.KeyDown(KeyCode::F5, 1);
    script.KeyUp(KeyCode::Space, 2);
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::anyKeyDown());
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(Input::GetKeyDown(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKeyDown(KeyCode::F5));
    engine.Frame(1.0f / 60);
    EXPECT_TRUE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Space));
    EXPECT_TRUE(Input::GetKey(KeyCode::F5));
    // F5 is still held here, so this call answers for new presses and not for held keys.
    EXPECT_FALSE(Input::anyKeyDown());
    engine.Frame(1.0f / 60);
    EXPECT_FALSE(Input::GetKeyUp(KeyCode::Space));
    EXPECT_FALSE(Input::GetKey(KeyCode::Escape));
}

TEST_F(ScriptedFrames, TapHoldsForTheGivenFrames) {
    // Held for 2 frames after a delay of 1: nothing in frame 0, down in frame 1, still held in
    // frame 2, up in frame 3.
    script.Tap({3, 4}, 2, 1);
    std::vector<Pointer> seen;
    for (int f = 0; f < 5; ++f) {
        engine.Frame(1.0f / 60);
        seen.push_back(Read());
    }
    const std::vector<Pointer> expected = {{false, false, false},
                                           {true, true, false},
                                           {false, true, false},
                                           {false, false, true},
                                           {false, false, false}};
    EXPECT_EQ(seen, expected);
}

TEST(InputWithoutModule, ReadsAsNothingPressed) {
    // Read before this test creates an engine; the reads below have an engine, but one that was
    // never asked for its input module.
    EXPECT_FALSE(Input::GetMouseButton(0));
    engine::Engine e;
    EXPECT_FALSE(Input::GetMouseButtonDown(0));
    EXPECT_FALSE(Input::GetKey(KeyCode::A));
    EXPECT_EQ(Input::mousePosition(), Vec2(0, 0));
}

TEST(ScreenSize, NegativeValuesReadAsUnknown) {
    // Each value is handled separately: the bad width becomes 0 while the height of 100 is kept.
    engine::Screen::SetSize(-5, 100);
    engine::Screen::SetDpi(-1);
    EXPECT_EQ(engine::Screen::width(), 0);
    EXPECT_EQ(engine::Screen::height(), 100);
    EXPECT_EQ(engine::Screen::dpi(), 0);
}

}  // namespace
