// Which clock drives windows: transitions and the open delay follow game time.
#include <gtest/gtest.h>

#include "WindowFixture.h"
#include "engine/core/Scene.h"

namespace uitest {
namespace {

TEST_F(WindowTest, SlowMotionStretchesTransitionsAndTimeScaleZeroHaltsThem) {
    BuildStarted(TovraWindowState::Closed);
    // Each frame now adds 0.0625 instead of 0.125. Fifteen frames give 0.9375, just short of the
    // end, and the sixteenth reaches 1.
    engine::Time::SetTimeScale(0.5f);
    window->Open();
    Step(15);
    EXPECT_EQ(window->state(), TovraWindowState::Opening);
    EXPECT_FLOAT_EQ(window->animationTime(), 15 * DT * 0.5f);
    Step();
    EXPECT_EQ(window->state(), TovraWindowState::Opened) << "1 s of game time is 16 frames at half speed";

    window->Close();
    // Four half-speed frames bring the closing to 0.25. This is the value that must survive the
    // halt.
    Step(4);
    const float y0 = y();
    const float t0 = window->animationTime();
    engine::Time::SetTimeScale(0);
    // Far more frames than a transition needs, so any progress made by counting frames or real
    // time would finish it.
    Step(100);
    EXPECT_EQ(window->state(), TovraWindowState::Closing) << "halted, not finished";
    EXPECT_FLOAT_EQ(window->animationTime(), t0);
    EXPECT_FLOAT_EQ(y(), y0);
    engine::Time::SetTimeScale(1);
    // From 0.25, five full-speed frames reach 0.875 and the sixth reaches 1.
    Step(5);
    EXPECT_EQ(window->state(), TovraWindowState::Closing);
    Step();
    EXPECT_EQ(window->state(), TovraWindowState::Closed) << "the remaining 0.75 s at full speed";
    // The time scale is shared between tests, so it has to be back at 1 when the test ends.
    engine::Time::SetTimeScale(1);
}

TEST_F(WindowTest, SpeedIsReadAnewEveryFrame) {
    BuildStarted(TovraWindowState::Closed);
    window->Open();
    Step(2);  // 0.25
    // The time already run is kept and just the step changes: 0.25 plus two steps of 0.375 is
    // exactly 1. A speed stored when the opening began would give 0.5 here.
    config->speed = 3;
    Step(2);  // + 2 * 0.375
    EXPECT_EQ(window->state(), TovraWindowState::Opened);
    EXPECT_EQ(events, (std::vector<std::string>{"onOpenBegin@Opening", "onOpenFinished@Opened"}));
}

TEST_F(WindowTest, ZeroSpeedNeverFinishesUntilTheNextRequest) {
    config->speed = 0;
    BuildStarted(TovraWindowState::Closed);
    window->Open();
    Step(50);
    EXPECT_EQ(window->state(), TovraWindowState::Opening);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y);
    // With speed 0 the opening time never left 0, so there is nothing to run back and the window
    // cannot get stuck.
    window->Close();  // runs back from 0: ends at once
    EXPECT_EQ(window->state(), TovraWindowState::Closed);
}

TEST_F(WindowTest, DelayedOpenWaitsGameTimeAndSlowMotionStretchesIt) {
    BuildStarted(TovraWindowState::Closed);
    window->Open(1.25f);
    EXPECT_TRUE(window->HasPendingDelayedOpen());
    // The delay of 1.25 s is ten frames of 0.125 s. Nine give 1.125 s, and the tenth reaches it
    // and opens.
    Step(9);
    EXPECT_EQ(Take(), "Closed");
    Step();
    EXPECT_EQ(Take(), "Opening onOpenBegin@Opening")
        << "on the first frame whose game time reached the delay";
    EXPECT_FALSE(window->HasPendingDelayedOpen());

    // A fresh window for the second part, where a delay of 1 s at half speed takes 16 frames
    // instead of 8.
    engine.scene().Clear();
    BuildStarted(TovraWindowState::Closed);
    engine::Time::SetTimeScale(0.5f);
    window->Open(1.0f);
    Step(15);
    EXPECT_EQ(window->state(), TovraWindowState::Closed);
    Step();
    EXPECT_EQ(window->state(), TovraWindowState::Opening);
    engine::Time::SetTimeScale(1);
}

TEST_F(WindowTest, DelayedOpenCancelledByCloseNeverOpens) {
    BuildStarted(TovraWindowState::Closed);
    window->Open(1.25f);
    Step(5);
    // The window is already Closed, so this call has no transition to start, but it must still
    // drop the waiting open. The 40 frames below go well past the moment it was due.
    window->Close();
    EXPECT_FALSE(window->HasPendingDelayedOpen());
    Step(40);
    EXPECT_EQ(Take(), "Closed");
}

TEST_F(WindowTest, DelayedOpenCancelledByOpenDoesNotReopenLater) {
    BuildStarted(TovraWindowState::Closed);
    window->Open(1.0f);
    // The immediate open must drop the waiting one. If the delay were still alive, it would come
    // due while the window is opened or closing and could bring it back.
    window->Open();
    Step(8);  // opened at frame 8, exactly when the cancelled delay would have ended
    window->Close();
    Step(8);
    // Nothing was taken since the start, so this one reading lists the events of both transitions.
    // A second onOpenBegin would show that the delay survived.
    EXPECT_EQ(Take(),
              "Closed onOpenBegin@Opening onOpenFinished@Opened onCloseBegin@Closing onCloseFinished@Closed");
    Step(8);
    EXPECT_EQ(Take(), "Closed");
}

TEST_F(WindowTest, SecondDelayedOpenReplacesTheFirstAndCountsFromTheLatestCall) {
    BuildStarted(TovraWindowState::Closed);
    window->Open(1.0f);
    Step(4);
    // Called on frame 4, so the new delay of 8 frames ends on frame 12. After the 7 frames below
    // the window is on frame 11 and must still be Closed.
    window->Open(1.0f);
    Step(7);  // the first delay would have ended 4 frames ago
    EXPECT_EQ(Take(), "Closed");
    Step();
    EXPECT_EQ(Take(), "Opening onOpenBegin@Opening");
    Step(20);
    EXPECT_EQ(Take(), "Opened onOpenFinished@Opened") << "opens once";
}

TEST_F(WindowTest, ZeroAndNegativeDelaysOpenWithinTheCall) {
    // Neither value may leave an open waiting for the next frame: the event and the state are
    // checked right after the call, without a Step.
    for (float delay : {0.0f, -2.0f}) {
        SCOPED_TRACE(delay);
        engine.scene().Clear();
        events.clear();
        BuildStarted(TovraWindowState::Closed);
        window->Open(delay);
        EXPECT_EQ(Take(), "Opening onOpenBegin@Opening");
        EXPECT_FALSE(window->HasPendingDelayedOpen());
    }
}

// A delayed open asked for by a handler while Open(0) opens stays the pending one: Close()
// cancels it.
TEST_F(WindowTest, ADelayedOpenAskedForInsideAnImmediateOneStaysCancellable) {
    BuildStarted(TovraWindowState::Closed);
    bool asked = false;
    window->onOpenBegin.AddListener([&] {
        if (asked) return;
        asked = true;
        // Runs inside Open(0). The outer call has to cancel older delays before it fires the
        // event; doing so afterwards would wipe out the one asked for here.
        window->Open(1.0f);
    });
    window->Open(0.0f);
    EXPECT_TRUE(window->HasPendingDelayedOpen());
    // Does two things at once: it turns the opening back from time 0, which ends it within the
    // call, and it drops the delay set by the handler.
    window->Close();
    EXPECT_FALSE(window->HasPendingDelayedOpen());
    Step(20);
    EXPECT_EQ(Take(), "Closed onOpenBegin@Opening") << "closed back at once, never reopened";
}

TEST_F(WindowTest, ATransitionDoesNotCancelAPendingDelayedOpen) {
    BuildStarted(TovraWindowState::Opened);
    window->Close();
    // The delay is 16 frames and the closing takes 8, so both run side by side. After 8 + 7 = 15
    // frames the window is still Closed, and the sixteenth opens it.
    window->Open(2.0f);  // cancels only an earlier delayed open; the closing goes on
    Step(8);
    EXPECT_EQ(Take(), "Closed onCloseBegin@Closing onCloseFinished@Closed");
    EXPECT_TRUE(window->HasPendingDelayedOpen()) << "the finished transition left the delay pending";
    Step(7);
    EXPECT_EQ(Take(), "Closed");
    Step();
    EXPECT_EQ(Take(), "Opening onOpenBegin@Opening");
}

}  // namespace
}  // namespace uitest
