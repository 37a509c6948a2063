// Every request in every state: the state and events frame by frame, and where the window ends.
#include <gtest/gtest.h>

#include <sstream>

#include "WindowFixture.h"
#include "engine/core/Scene.h"

namespace uitest {
namespace {

enum class Request { Open, Close };

// One row of the table: a starting state, one request, and what must be seen from the call's
// return until the window rests. The final pose, alpha and pointer checks are derived from these
// fields in the test body.
struct RequestCase {
    // Becomes part of the test's name, so it must be unique and made of letters, digits or
    // underscores, as GoogleTest requires.
    const char* name;
    TovraWindowState from;  // moving states are entered half-way (4 of 8 frames)
    Request request;
    // Its length also sets how long the test runs: 10 entries mean one reading at the call and 9
    // frames. The repeated resting entry at the end shows that nothing further happens after the
    // transition.
    std::vector<std::string> trace;  // at the call's return, then after each frame
    TovraWindowState end;
    float endY;
    bool canvasEnabled;
};
// Failures name the row, not the bytes of the struct.
inline void PrintTo(const RequestCase& c, std::ostream* out) {
    *out << c.name;
}

const std::vector<RequestCase>& Cases() {
    // Half-way rows count from the call: OpeningClose reads Opening at the call and after 3
    // frames, and the fourth frame uses up the remaining 0.5, so Repeat gets 4. ClosedOpen starts
    // at 0 instead and needs 7 moving frames after its begin entry before frame 8 finishes it. A
    // reversed transition ends with a bare state name, because it fires no finished event.
    static const std::vector<RequestCase> cases = {
        {"ClosedOpen", TovraWindowState::Closed, Request::Open,
         Concat({{"Opening onOpenBegin@Opening"},
                 Repeat("Opening", 7),
                 {"Opened onOpenFinished@Opened", "Opened"}}),
         TovraWindowState::Opened, OPENED_Y, true},
        {"ClosedClose", TovraWindowState::Closed, Request::Close, Repeat("Closed", 10),
         TovraWindowState::Closed, CLOSED_Y,
         true},  // the one request that enables the canvas of a Closed window
        {"OpeningOpen", TovraWindowState::Opening, Request::Open,
         Concat({Repeat("Opening", 4), {"Opened onOpenFinished@Opened", "Opened"}}), TovraWindowState::Opened,
         OPENED_Y, true},
        {"OpeningClose", TovraWindowState::Opening, Request::Close,
         Concat({Repeat("Opening", 4), {"Closed", "Closed"}}), TovraWindowState::Closed, CLOSED_Y, false},
        {"OpenedOpen", TovraWindowState::Opened, Request::Open, Repeat("Opened", 10),
         TovraWindowState::Opened, OPENED_Y, true},
        {"OpenedClose", TovraWindowState::Opened, Request::Close,
         Concat({{"Closing onCloseBegin@Closing"},
                 Repeat("Closing", 7),
                 {"Closed onCloseFinished@Closed", "Closed"}}),
         TovraWindowState::Closed, CLOSED_Y, false},
        {"ClosingOpen", TovraWindowState::Closing, Request::Open,
         Concat({Repeat("Closing", 4), {"Opened", "Opened"}}), TovraWindowState::Opened, OPENED_Y, true},
        {"ClosingClose", TovraWindowState::Closing, Request::Close,
         Concat({Repeat("Closing", 4), {"Closed onCloseFinished@Closed", "Closed"}}),
         TovraWindowState::Closed, CLOSED_Y, false},
    };
    return cases;
}

class WindowRequest : public WindowTest, public ::testing::WithParamInterface<RequestCase> {
protected:
    /// Brings the window into `s`; a moving state half-way through its transition.
    void Enter(TovraWindowState s) {
        // Moving states are reached through a real request from a resting window, not by building
        // the window in that state, so the transition has the same history as in normal use.
        switch (s) {
            case TovraWindowState::Closed:
                BuildStarted(TovraWindowState::Closed);
                break;
            case TovraWindowState::Opened:
                BuildStarted(TovraWindowState::Opened);
                break;
            case TovraWindowState::Opening:
                BuildStarted(TovraWindowState::Closed);
                window->Open();
                Step(4);
                break;
            case TovraWindowState::Closing:
                BuildStarted(TovraWindowState::Opened);
                window->Close();
                Step(4);
                break;
        }
        ASSERT_EQ(window->state(), s);
        if (s == TovraWindowState::Opening || s == TovraWindowState::Closing) {
            // Four frames of an eighth each. The traces of the half-way rows depend on this exact
            // value.
            ASSERT_FLOAT_EQ(window->animationTime(), 0.5f);
        }
        // Removes the begin event fired on the way here, which would otherwise appear in the first
        // entry of the trace.
        events.clear();
    }
};

TEST_P(WindowRequest, StateAndEventsFrameByFrame) {
    const RequestCase& c = GetParam();
    Enter(c.from);
    // Taken after Enter and before the request, for the check at the end that a request without
    // effect moves nothing.
    const float yBefore = y();
    if (c.request == Request::Open)
        window->Open();
    else
        window->Close();

    // Trace(n) reads once before stepping and once after each of n frames, returning n + 1
    // entries, hence the minus one.
    EXPECT_EQ(Trace(static_cast<int>(c.trace.size()) - 1), c.trace);
    EXPECT_EQ(window->state(), c.end);
    EXPECT_FLOAT_EQ(y(), c.endY);
    EXPECT_EQ(canvas->IsEnabled(), c.canvasEnabled);
    EXPECT_EQ(group->blocksPointer, c.end == TovraWindowState::Opened) << "pointer blocking only in Opened";
    EXPECT_FLOAT_EQ(group->alpha, c.end == TovraWindowState::Opened ? 1.0f : 0.0f);
    EXPECT_FLOAT_EQ(window->animationTime(), 0.0f) << "reset after every finished transition";
    // Selects the rows ClosedClose and OpenedOpen, where the window is already at rest where the
    // request would take it.
    if (c.from == c.end && (c.from == TovraWindowState::Closed || c.from == TovraWindowState::Opened)) {
        EXPECT_FLOAT_EQ(y(), yBefore) << "a request without effect leaves the pose alone";
    }
}

// Turns each row into a test of its own, such as StateAndEventsFrameByFrame/ClosedOpen, so a
// failure in one row does not hide the others.
INSTANTIATE_TEST_SUITE_P(EveryStateAndRequest, WindowRequest, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Checks what a caller can rely on straight after Open(), before a frame has passed: the event has
// fired and the canvas is on, but the pose is still the closed one, so the window does not jump
// when it appears.
TEST_F(WindowTest, OpenFromClosedStandsAtStartPoseWhenItReturns) {
    BuildStarted(TovraWindowState::Closed);
    EXPECT_FALSE(canvas->IsEnabled());
    window->Open();
    EXPECT_EQ(window->state(), TovraWindowState::Opening);
    EXPECT_EQ(events, std::vector<std::string>{"onOpenBegin@Opening"});
    EXPECT_TRUE(canvas->IsEnabled());
    EXPECT_FALSE(group->blocksPointer);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y);
    EXPECT_FLOAT_EQ(group->alpha, 0.0f);

    // Linear motion (no curves): one eighth per frame, pose and alpha together.
    Step(3);
    EXPECT_FLOAT_EQ(window->animationTime(), 0.375f);
    EXPECT_FLOAT_EQ(y(), CLOSED_Y + (OPENED_Y - CLOSED_Y) * 0.375f);
    // The closed scale is 0.5 and the opened one 1, so after three frames it is 0.5 + 0.5 * 0.375
    // = 0.6875. Position, scale and alpha all follow the same 0.375.
    EXPECT_FLOAT_EQ(scale(), 0.5f + 0.5f * 0.375f);
    EXPECT_FLOAT_EQ(group->alpha, 0.375f);
}

TEST_F(WindowTest, TwoOpensInOneFrameFireOneBeginAndKeepTheTransitionsTime) {
    BuildStarted(TovraWindowState::Closed);
    window->Open();
    // The second call must neither fire the event again nor restart the time. The finished event
    // still arrives on frame 8, counted from the first call.
    window->Open();
    EXPECT_EQ(
        Trace(8),
        Concat({{"Opening onOpenBegin@Opening"}, Repeat("Opening", 7), {"Opened onOpenFinished@Opened"}}));
}

TEST_F(WindowTest, CloseThenOpenInOneFrameReturnsToOpenedAtOnce) {
    BuildStarted(TovraWindowState::Opened);
    window->Close();
    window->Open();
    EXPECT_EQ(Take(), "Opened onCloseBegin@Closing") << "the backwards run from time 0 ends within the call";
    EXPECT_TRUE(group->blocksPointer);
    EXPECT_FLOAT_EQ(y(), OPENED_Y);
    // Three more frames with bare state names show that neither the closing nor the reversed run
    // is still active.
    EXPECT_EQ(Trace(3), Repeat("Opened", 4));
}

// A begin handler that asks the same window for the opposite move: the later request wins, and
// the transition that fired the event must not go on animating beside the new one.
TEST_F(WindowTest, ARequestFromABeginHandlerReplacesTheTransitionThatFiredIt) {
    // The two rows mirror each other: one turns an opening round from its begin event, the other a
    // closing.
    struct Row {
        TovraWindowState from;
        bool handlerCloses;  // onOpenBegin -> Close(), else onCloseBegin -> Open()
        TovraWindowState end;
        float endY;
    };
    const std::vector<Row> rows = {
        {TovraWindowState::Closed, true, TovraWindowState::Closed, CLOSED_Y},
        {TovraWindowState::Opened, false, TovraWindowState::Opened, OPENED_Y},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.from));
        // Each row needs a fresh window. Clearing also removes the previous one, whose listener
        // refers to local variables of the finished loop pass.
        engine.scene().Clear();
        BuildStarted(r.from);
        // Lets the handler act once, so a begin event fired again could not start an endless
        // exchange of requests.
        bool asked = false;
        auto turn = [&] {
            if (asked) return;
            asked = true;
            if (r.handlerCloses)
                window->Close();
            else
                window->Open();
        };
        if (r.handlerCloses) {
            window->onOpenBegin.AddListener(turn);
            window->Open();
        } else {
            window->onCloseBegin.AddListener(turn);
            window->Close();
        }
        // Checked before a frame runs: the handler's request starts from time 0, so it ends inside
        // the outer call, and that call must not overwrite the result when it carries on after the
        // event.
        EXPECT_EQ(window->state(), r.end);
        // Longer than the 8 frames of a transition, so an animation left running by the outer
        // request would have reached its own end and changed the state or pose.
        Step(10);
        EXPECT_EQ(window->state(), r.end);
        EXPECT_FLOAT_EQ(y(), r.endY);
        EXPECT_EQ(canvas->IsEnabled(), r.end != TovraWindowState::Closed);
        EXPECT_EQ(group->blocksPointer, r.end == TovraWindowState::Opened);
    }
}

// A finished handler that asks for the opposite move: that move is a whole transition from its
// start, with the canvas on all the way.
TEST_F(WindowTest, ARequestFromAFinishedHandlerRunsAFullTransitionWithTheCanvasOn) {
    // The trace holds 17 entries: one at the call and one for each of the 16 frames that two full
    // transitions take.
    struct Row {
        TovraWindowState from;  // Closed: open, and onOpenFinished closes; Opened: the reverse
        std::vector<std::string> trace;
        TovraWindowState end;
    };
    const std::vector<Row> rows = {
        {TovraWindowState::Closed,
         Concat({{"Opening onOpenBegin@Opening"},
                 Repeat("Opening", 7),
                 {"Closing onOpenFinished@Opened onCloseBegin@Closing"},
                 Repeat("Closing", 7),
                 {"Closed onCloseFinished@Closed"}}),
         TovraWindowState::Closed},
        {TovraWindowState::Opened,
         Concat({{"Closing onCloseBegin@Closing"},
                 Repeat("Closing", 7),
                 {"Opening onCloseFinished@Closed onOpenBegin@Opening"},
                 Repeat("Opening", 7),
                 {"Opened onOpenFinished@Opened"}}),
         TovraWindowState::Opened},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.from));
        engine.scene().Clear();
        BuildStarted(r.from);
        bool asked = false;
        bool canvasOffWhileMoving = false;
        if (r.from == TovraWindowState::Closed) {
            window->onOpenFinished.AddListener([&] {
                // The handler runs in frame 8, when the opening finishes, and the closing starts
                // in that same frame. That is why one trace entry carries both onOpenFinished and
                // onCloseBegin, and why the closing ends on frame 16.
                if (!asked) window->Close();
                asked = true;
            });
            window->Open();
        } else {
            window->onCloseFinished.AddListener([&] {
                if (!asked) window->Open();
                asked = true;
            });
            window->Close();
        }
        // The first entry is read before stepping and holds the begin event of the outer request.
        // Each Take() also empties the event list, so every entry shows just its own frame.
        std::vector<std::string> trace{Take()};
        for (int i = 0; i < 16; ++i) {
            Step();
            trace.push_back(Take());
            const auto s = window->state();
            // Matters most for the row that reopens from onCloseFinished: ending a closing turns
            // the canvas off, and if that happened after the handler, the new opening would run
            // unseen.
            if ((s == TovraWindowState::Opening || s == TovraWindowState::Closing) && !canvas->IsEnabled())
                canvasOffWhileMoving = true;
        }
        EXPECT_EQ(trace, r.trace);
        EXPECT_FALSE(canvasOffWhileMoving);
        EXPECT_EQ(window->state(), r.end);
        EXPECT_FLOAT_EQ(y(), r.end == TovraWindowState::Opened ? OPENED_Y : CLOSED_Y);
    }
}

// The same move asked again from the begin handler: one transition goes on, and it is the one a
// later request stops.
TEST_F(WindowTest, TheSameRequestFromABeginHandlerLeavesOneTransitionToStop) {
    BuildStarted(TovraWindowState::Closed);
    bool asked = false;
    // The nested Open() arrives while the outer one is still firing its event. If both went on to
    // start an animation, the window would keep track of one, and the other could not be stopped.
    window->onOpenBegin.AddListener([&] {
        if (asked) return;
        asked = true;
        window->Open();
    });
    window->Open();
    Step(2);
    window->Close();
    // The opening stands at 0.25 when Close() is called. One frame brings it back to 0.125 and the
    // second to 0, so entry 2 is already Closed. A surviving second opening would have reached
    // Opened within the ten frames.
    EXPECT_EQ(Trace(10), Concat({{"Opening onOpenBegin@Opening"}, Repeat("Opening", 1), Repeat("Closed", 9)}))
        << "back over the 2 frames already run, then closed with no event";
    EXPECT_FLOAT_EQ(y(), CLOSED_Y);
    EXPECT_FALSE(canvas->IsEnabled());
}

TEST_F(WindowTest, TurningAroundRunsBackOverTheTimeAlreadyRunOnTheSameCurve) {
    // Different curves per direction show which one the backwards run follows.
    config->openingCurve = engine::Curve::EaseInOut();
    // Set before the window is built. With equal curves the heights would be the same whichever
    // curve the return followed, and the test would prove nothing.
    config->closingCurve = engine::Curve::Linear();
    BuildStarted(TovraWindowState::Closed);
    window->Open();
    Step(3);  // opening time 0.375
    window->Close();
    EXPECT_TRUE(window->animationReversed());
    EXPECT_EQ(window->state(), TovraWindowState::Opening) << "the state stays while running back";

    // The first height is read before a frame passes: turning round must not move the window, so
    // it has to equal the height at 0.375.
    std::vector<float> ys{y()};
    for (int i = 0; i < 3; ++i) {
        Step();
        ys.push_back(y());
    }
    // Computes the expected height from the opening curve at a given opening time. The time falls
    // by 0.125 per frame, so the heights retrace the points passed on the way up.
    const auto at = [&](float t) {
        return CLOSED_Y + (OPENED_Y - CLOSED_Y) * config->openingCurve.Evaluate(t);
    };
    const std::vector<float> expected{at(0.375f), at(0.25f), at(0.125f), CLOSED_Y};
    ASSERT_EQ(ys.size(), expected.size());
    for (size_t i = 0; i < ys.size(); ++i) EXPECT_NEAR(ys[i], expected[i], 1e-3f) << "frame " << i;
    EXPECT_EQ(window->state(), TovraWindowState::Closed) << "remaining time 0.375 s: three frames";
    EXPECT_FALSE(canvas->IsEnabled());
    EXPECT_EQ(events, std::vector<std::string>{"onOpenBegin@Opening"})
        << "the opening's begin and nothing after it: a turned-around transition fires nothing";
}

TEST_F(WindowTest, ReopeningWhileClosingRunsTheClosingMotionBack) {
    BuildStarted(TovraWindowState::Opened);
    window->Close();
    Step(2);  // closing time 0.25: a quarter of the way down
    window->Open();
    EXPECT_FLOAT_EQ(y(), OPENED_Y + (CLOSED_Y - OPENED_Y) * 0.25f);
    EXPECT_FALSE(group->blocksPointer);
    // The first entry still carries the closing's begin event, as nothing has taken it yet. Two
    // frames use up the 0.25 already run, and Opened follows without an opening event.
    EXPECT_EQ(Trace(2), (std::vector<std::string>{"Closing onCloseBegin@Closing", "Closing", "Opened"}));
    EXPECT_TRUE(group->blocksPointer);
}

TEST_F(WindowTest, InitialStatesOnTheFirstFrame) {
    // Resting rows have 0 frames to rest and skip the stepping, so their last reading simply
    // repeats the bare state name.
    struct Row {
        TovraWindowState initial;
        std::string firstFrame;  // after the first frame
        int framesToRest;
        std::string atRest;
    };
    const std::vector<Row> rows = {
        {TovraWindowState::Closed, "Closed", 0, "Closed"},
        {TovraWindowState::Opened, "Opened", 0, "Opened"},
        {TovraWindowState::Opening, "Opening onOpenBegin@Opening", 8, "Opened onOpenFinished@Opened"},
        {TovraWindowState::Closing, "Closing", 8, "Closed onCloseFinished@Closed"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(Name(r.initial));
        // Both are needed between rows: clearing the scene removes the old window, and clearing
        // the events drops what it reported.
        engine.scene().Clear();
        events.clear();
        Build(r.initial);
        // An initial transition starts in this frame at time 0 without advancing, so 8 further
        // frames are needed to finish it. An initial Opening fires its begin event here, while an
        // initial Closing stays silent until it finishes.
        Step();
        EXPECT_EQ(Take(), r.firstFrame);
        if (r.initial == TovraWindowState::Closing) {
            EXPECT_FLOAT_EQ(y(), OPENED_Y) << "starts from the opened pose";
        }
        if (r.initial == TovraWindowState::Opening) {
            EXPECT_FLOAT_EQ(y(), CLOSED_Y);
        }
        if (r.framesToRest > 0) {
            // Stops one frame short of the end, to show that the window is still moving with no
            // event, before the last frame completes it.
            Step(r.framesToRest - 1);
            EXPECT_EQ(Take(), Name(window->state()));
            Step();
        }
        EXPECT_EQ(Take(), r.atRest);
        EXPECT_EQ(group->blocksPointer, window->state() == TovraWindowState::Opened);
        EXPECT_EQ(canvas->IsEnabled(), window->state() != TovraWindowState::Closed);
    }
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Another component waits for a window through its routines.
class WindowWaiter : public engine::Behaviour {
public:
    // Must be set before either routine is started, since both use it in their first step.
    TovraWindow* window = nullptr;
    std::vector<std::string> log;
    // Runs up to the wait when started and goes on once the window's routine has ended. The log
    // line is built after that, so it records the state and frame at the moment of resuming.
    engine::Routine OpenAndWait() {
        co_await window->OpenRoutine();
        log.push_back(std::string("opened ") + Name(window->state()) + " frame " +
                      std::to_string(engine::Time::frameCount()));
    }
    engine::Routine CloseAndWait() {
        co_await window->CloseRoutine();
        log.push_back(std::string("closed ") + Name(window->state()));
    }
};

TEST_F(WindowTest, RoutineFormsGoOnUntilTheTransitionHasEnded) {
    BuildStarted(TovraWindowState::Closed);
    auto* waiter = engine.scene().CreateObject("Waiter")->AddComponent<WindowWaiter>();
    waiter->window = window;
    const int start = engine::Time::frameCount();
    waiter->StartRoutine(waiter->OpenAndWait());
    EXPECT_EQ(window->state(), TovraWindowState::Opening) << "the first step starts the opening";
    // Steps four frames more than needed. The logged frame number, not the count of steps, proves
    // that the waiter resumed on the frame that finished the opening.
    Step(12);
    EXPECT_EQ(waiter->log, std::vector<std::string>{"opened Opened frame " + std::to_string(start + 8)});

    waiter->StartRoutine(waiter->OpenAndWait());  // already Opened: ends within its first step
    // The second entry is there without a frame having passed, so waiting on an Opened window
    // costs no delay.
    EXPECT_EQ(waiter->log.size(), 2u);
    waiter->StartRoutine(waiter->CloseAndWait());
    Step(8);
    EXPECT_EQ(waiter->log.back(), "closed Closed");
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

// Records every pose the window asks for, through the config's overridable slot.
class RecordingConfig : public TovraWindowAnimationConfig {
public:
    // Mutable because the overridden Lerp is const, yet has to add to the list.
    mutable std::vector<std::string> poses;
    using TovraWindowAnimationConfig::Lerp;
    // Records the request and then calls the base version, so the window still moves normally.
    // Overriding one Lerp hides the base's other overloads of that name, which the using
    // declaration above makes visible again.
    void Lerp(engine::UiRect* target, engine::GroupAlpha* canvasGroup, bool opening, float time,
              const engine::UiRect* closed, const engine::UiRect* opened) const override {
        std::ostringstream s;
        // Stream output gives short text such as "0.25" because the quarter steps are exact in
        // binary. A speed whose steps are not exact could print rounded values.
        s << (opening ? "open " : "close ") << time;
        poses.push_back(s.str());
        TovraWindowAnimationConfig::Lerp(target, canvasGroup, opening, time, closed, opened);
    }
};

TEST_F(WindowTest, PosesGoThroughTheConfigSlotFrameByFrame) {
    auto recording = std::make_shared<RecordingConfig>();
    recording->speed = 2;  // a quarter per frame
    // Replaced before Build, so that the window is set up with the recording config.
    config = recording;
    Build(TovraWindowState::Opening);
    Step();
    // The instant change to Opening stands at the closed pose, then the animation starts at 0.
    EXPECT_EQ(recording->poses, (std::vector<std::string>{"close 1", "open 0"}));
    recording->poses.clear();
    Step(4);
    // Three in-range steps, the end pose, then the instant change to Opened.
    EXPECT_EQ(recording->poses,
              (std::vector<std::string>{"open 0.25", "open 0.5", "open 0.75", "open 1", "open 1"}));
    recording->poses.clear();
    window->Close();
    Step();
    // The list below reads in order: Close() poses at 0, one frame reaches 0.25, Open() poses
    // again at 0.25 as it turns round, one frame returns to 0, and the change to Opened applies
    // its own end pose.
    window->Open();  // closing time 0.25 run back: 0.25 now, then 0 at the end
    Step();
    EXPECT_EQ(recording->poses,
              (std::vector<std::string>{"close 0", "close 0.25", "close 0.25", "close 0", "open 1"}));
}

}  // namespace
}  // namespace uitest
