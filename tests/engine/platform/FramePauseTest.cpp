// The window's pause: no time passes while the window is unfocused or minimised, and the frame
// after the pause is not a long one.
#include <gtest/gtest.h>

#include "engine/platform/FramePause.h"

using engine::FramePause;

TEST(FramePause, TimeStandsStillWhileUnfocusedOrHiddenAndTheFirstFrameBackIsShort) {
    FramePause pause;
    EXPECT_FALSE(pause.paused()) << "a window that never hears of its focus runs";
    EXPECT_FLOAT_EQ(pause.FrameTime(0.016f), 0.016f);

    struct Step {
        bool focused, hidden;
        float since, expected;
        bool paused;
    };
    const Step steps[] = {
        {false, false, 0.016f, 0, true},  // focus lost
        {false, false, 30.0f, 0, true},   // half a minute away
        {true, false, 0.5f, 0, false},    // back: the first frame counts nothing
        {true, false, 0.016f, 0.016f, false}, {true, true, 0.016f, 0, true},  // minimised
        {true, false, 12.0f, 0, false},       {true, false, 0.02f, 0.02f, false},
    };
    for (const Step& s : steps) {
        pause.SetFocused(s.focused);
        pause.SetHidden(s.hidden);
        EXPECT_EQ(pause.paused(), s.paused);
        EXPECT_FLOAT_EQ(pause.FrameTime(s.since), s.expected);
    }
}
