/*
 * Runs coroutines on a behaviour and checks in which frame each one resumes. StartRoutine runs the
 * body at once up to its first wait; after that, Frame and Step drive it. The routines write to
 * their host's log as they go, often with the frame number, so a change in timing or order shows
 * up as a different list.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"

using namespace engine;
using Log_ = std::vector<std::string>;

namespace {

struct Host : Behaviour {
    Log_ log;
    // Logs n steps and then an end line one frame after the last step. Counting(2) started in
    // frame 1 writes step 0 in frame 1, step 1 in frame 2 and the end in frame 3.
    Routine Counting(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("step " + std::to_string(i) + " f" + std::to_string(Time::frameCount()));
            co_await NextFrame{};
        }
        log.push_back("end f" + std::to_string(Time::frameCount()));
    }
    Routine Waiting(float s) {
        log.push_back("wait");
        co_await WaitSeconds{s};
        log.push_back("woke t" + std::to_string(Time::time()));
    }
    Routine Inner() {
        log.push_back("inner begin");
        co_await NextFrame{};
        log.push_back("inner end f" + std::to_string(Time::frameCount()));
    }
    Routine Outer() {
        log.push_back("outer begin");
        // The inner routine begins inside this await, without waiting for a frame, and this one
        // goes on in the frame where the inner one ends.
        co_await Inner();
        log.push_back("outer resumed f" + std::to_string(Time::frameCount()));
    }
    Routine Throws() {
        // The wait comes first so that the exception is thrown while a frame resumes the routine,
        // not inside StartRoutine.
        co_await NextFrame{};
        throw std::runtime_error("boom");
    }
    Routine Realtime(float s) {
        co_await WaitSecondsRealtime{s};
        log.push_back("real f" + std::to_string(Time::frameCount()));
    }
};

// Gives each test its own engine with one Host in the scene. Log echo is a static setting, so it
// is switched back on afterwards for the tests that follow.
struct RoutineFixture : ::testing::Test {
    Engine e;
    Host* host = nullptr;
    void SetUp() override {
        engine::Log::SetEcho(false);
        host = e.scene().CreateObject("Host")->AddComponent<Host>();
    }
    void TearDown() override { engine::Log::SetEcho(true); }
};

TEST_F(RoutineFixture, FirstStepRunsInsideStartThenOncePerFrame) {
    e.Frame(0.02f);  // frame 1
    host->StartRoutine(host->Counting(2));
    EXPECT_EQ(host->log, (Log_{"step 0 f1"}));
    // These are frames 2 to 4; the routine ends in frame 3, so the last one adds nothing.
    e.Step(3, 0.02f);
    EXPECT_EQ(host->log, (Log_{"step 0 f1", "step 1 f2", "end f3"}));
}

TEST_F(RoutineFixture, WaitSecondsResumesOnFirstFrameReachingTheEndOnGameTime) {
    host->StartRoutine(host->Waiting(0.05f));
    e.Step(2, 0.02f);  // t = 0.04
    EXPECT_EQ(host->log.size(), 1u);
    e.Frame(0.02f);  // t = 0.06
    ASSERT_EQ(host->log.size(), 2u);
    // Only the start of the text is compared, since the summed frame times need not print as
    // exactly 0.06.
    EXPECT_EQ(host->log[1].substr(0, 9), "woke t0.0");
}

// The start time and the wait are both whole numbers of frames, yet their float sums may land
// slightly to either side. With frames of 0.02, a wait of 0.1 begun at 0.06 must end on the fifth
// frame, not the sixth.
TEST_F(RoutineFixture, AWaitEndingExactlyOnAFrameResumesOnThatFrameDespiteRounding) {
    struct Case {
        float frame, startAfter, wait;
        int framesToResume;
    };
    for (Case c :
         {Case{0.1f, 0.1f, 0.3f, 3}, Case{0.02f, 0.06f, 0.1f, 5}, Case{1.0f / 60, 0.5f, 0.25f, 15}}) {
        Engine local;
        auto* h = local.scene().CreateObject("H")->AddComponent<Host>();
        // Rounding to the nearest count matters: a quotient a little under 3 would be cut to 2 by
        // a plain cast.
        local.Step(static_cast<int>(std::lround(c.startAfter / c.frame)), c.frame);
        h->StartRoutine(h->Waiting(c.wait));
        local.Step(c.framesToResume - 1, c.frame);
        EXPECT_EQ(h->log.size(), 1u) << "too early: wait " << c.wait << " frame " << c.frame;
        local.Frame(c.frame);
        EXPECT_EQ(h->log.size(), 2u) << "late: wait " << c.wait << " from " << c.startAfter << " frame "
                                     << c.frame;
    }
}

TEST_F(RoutineFixture, WaitSecondsStretchesWithTimeScaleAndRealtimeDoesNot) {
    // At half speed each 0.02 frame adds 0.01 of game time. After five frames real time has passed
    // 0.09 but game time is 0.05; after ten, game time is 0.1 and the other wait ends too.
    Time::SetTimeScale(0.5f);
    host->StartRoutine(host->Waiting(0.09f));
    host->StartRoutine(host->Realtime(0.09f));
    e.Step(5, 0.02f);  // real 0.1, game 0.05
    EXPECT_EQ(host->log, (Log_{"wait", "real f5"}));
    e.Step(5, 0.02f);
    EXPECT_EQ(host->log.size(), 3u);
}

TEST_F(RoutineFixture, TimeScaleZeroHoldsGameTimeWaitsButNotNextFrame) {
    Time::SetTimeScale(0);
    host->StartRoutine(host->Waiting(0.01f));
    host->StartRoutine(host->Counting(1));
    e.Step(30, 0.02f);
    // The frame count still rises while game time stands, so NextFrame is served and the timed
    // wait is not.
    EXPECT_EQ(host->log, (Log_{"wait", "step 0 f0", "end f1"}));
    Time::SetTimeScale(1);
    e.Frame(0.02f);
    EXPECT_EQ(host->log.size(), 4u);
}

TEST_F(RoutineFixture, NestedRoutineResumesOuterInTheFrameItFinishes) {
    host->StartRoutine(host->Outer());
    EXPECT_EQ(host->log, (Log_{"outer begin", "inner begin"}));
    e.Frame(0.02f);
    EXPECT_EQ(host->log, (Log_{"outer begin", "inner begin", "inner end f1", "outer resumed f1"}));
}

TEST_F(RoutineFixture, StoppingEndsTheNestedRoutineAndHandleReports) {
    RoutineHandle h = host->StartRoutine(host->Outer());
    EXPECT_TRUE(h.IsRunning());
    host->StopRoutine(h);
    EXPECT_FALSE(h.IsRunning());
    // Had the inner routine survived, its end line would appear in the first of these frames.
    e.Step(3, 0.02f);
    EXPECT_EQ(host->log, (Log_{"outer begin", "inner begin"}));
    host->StopRoutine(h);  // stopping a finished routine does nothing
}

TEST_F(RoutineFixture, DeactivationEndsRoutinesButDisablingDoesNot) {
    RoutineHandle h = host->StartRoutine(host->Counting(10));
    host->SetEnabled(false);
    e.Frame(0.02f);
    EXPECT_TRUE(h.IsRunning());
    // One line comes from the start and one from the frame run while disabled. Deactivating the
    // object below ends the routine at once, without another frame.
    EXPECT_EQ(host->log.size(), 2u);
    host->sceneObject().SetActive(false);
    EXPECT_FALSE(h.IsRunning());
}

TEST_F(RoutineFixture, ExceptionIsLoggedWithObjectNameAndEndsOnlyThatRoutine) {
    // The log is static, so it is emptied first; otherwise a line from an earlier test could
    // satisfy the check below.
    engine::Log::Clear();
    RoutineHandle bad = host->StartRoutine(host->Throws());
    RoutineHandle good = host->StartRoutine(host->Counting(5));
    e.Frame(0.02f);
    EXPECT_FALSE(bad.IsRunning());
    EXPECT_TRUE(good.IsRunning());
    EXPECT_TRUE(engine::Log::Contains(LogLevel::Error, "Routine on 'Host' ended by an exception: boom"));
}

TEST_F(RoutineFixture, RoutinesResumeInTheOrderTheyStartedWaiting) {
    host->StartRoutine(host->Counting(3));
    auto* other = host->sceneObject().AddComponent<Host>();
    other->log = {};
    other->StartRoutine(other->Counting(3));
    // A wait of zero still yields until the next frame. It was queued after the counting routine,
    // so "woke" follows "step 1".
    host->StartRoutine(host->Waiting(0.0f));
    e.Frame(0.02f);
    ASSERT_EQ(host->log.size(), 4u);
    EXPECT_EQ(host->log[2], "step 1 f1");
    EXPECT_EQ(host->log[3].substr(0, 4), "woke");
}

TEST_F(RoutineFixture, WaitUntilResumesOnALaterFrameWhenThePredicateHolds) {
    bool flag = false;
    struct H : Behaviour {
        int resumed = 0;
        Routine R(bool* f) {
            // The lambda reads the test's flag through a pointer, so a change made between frames
            // is seen at the next check.
            co_await WaitUntil{[f] { return *f; }};
            ++resumed;
        }
    };
    auto* h = host->sceneObject().AddComponent<H>();
    h->StartRoutine(h->R(&flag));
    e.Step(3, 0.02f);
    EXPECT_EQ(h->resumed, 0);
    flag = true;
    e.Frame(0.02f);
    EXPECT_EQ(h->resumed, 1);
}

}  // namespace
