/*
 * Checks when coroutines started on a component run, wait and end. Stepper's routines write to its
 * log around their waits; the tests start them, advance frames of 1/60 s through the fixture and
 * compare the log with the expected order. StartRoutine runs a body up to its first wait, and
 * later frames resume it. The runtime's routine count shows whether an ended routine was also
 * removed.
 */
#include <gtest/gtest.h>

#include "engine/scene/Runtime.h"
#include "tests/support/SceneFixture.h"

namespace {

using engine::Component;
using engine::Routine;

struct Stepper : Component {
    std::vector<std::string> log;
    engine::Ref<engine::SceneObject> missing;

    Routine Scaled(float seconds) {
        log.push_back("begin");
        co_await engine::Wait(seconds);
        log.push_back("scaled done");
    }
    Routine Real(float seconds) {
        co_await engine::WaitReal(seconds);
        log.push_back("real done");
    }
    Routine Frames(int n) {
        for (int i = 0; i < n; ++i) {
            log.push_back("frame " + std::to_string(engine::Time::FrameCount()));
            co_await engine::NextFrame();
        }
    }
    Routine Broken() {
        // Waiting first puts the failure in a later frame, where the runtime resumes the routine,
        // and not inside StartRoutine.
        co_await engine::NextFrame();
        missing->SetActive(true);
        log.push_back("unreachable");
    }
    Routine StopsItself() {
        log.push_back("a");
        co_await engine::NextFrame();
        Owner().SetActive(false);  // stops this very routine at its next wait
        log.push_back("b");
        co_await engine::NextFrame();
        log.push_back("c");
    }
    void Late() { log.push_back("delayed"); }
};

class Routines : public testing_support::SceneFixture {
protected:
    void SetUp() override {
        Build([&](engine::Runtime& rt) { s = &rt.CreateObject("S").AddComponent<Stepper>(); });
        SceneFixture::Frames(1);
    }
    Stepper* s = nullptr;
};

TEST_F(Routines, RunAtOnceUpToTheFirstWaitAndWaitAtLeastOneFrame) {
    s->StartRoutine(s->Scaled(0.0f));
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin"}));
    SceneFixture::Frames(1);
    EXPECT_EQ(s->log.back(), "scaled done");

    s->log.clear();
    s->StartRoutine(s->Frames(3));
    SceneFixture::Frames(3);
    // Two frames have passed by the start, so the first entry is 2. The third frame after it
    // resumes the loop for the last time and ends it, which empties the count.
    EXPECT_EQ(s->log, (std::vector<std::string>{"frame 2", "frame 3", "frame 4"}));
    EXPECT_EQ(Rt().RoutineCount(), 0u);
}

TEST_F(Routines, ScaledWaitsHaltAtTimeScaleZeroRealWaitsDoNot) {
    s->StartRoutine(s->Scaled(0.1f));
    s->StartRoutine(s->Real(0.1f));
    s->Invoke(&Stepper::Late, 0.1f);
    Rt().SetTimeScale(0.0f);
    SceneFixture::Frames(30);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "real done"}));
    Rt().SetTimeScale(1.0f);
    // Seven frames are about 0.117 s, just past the 0.1 s that both scaled waits still had to run;
    // the 0.5 s at scale zero counted for nothing.
    SceneFixture::Frames(7);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "real done", "scaled done", "delayed"}));
}

TEST_F(Routines, DeactivationStopsRoutinesDisablingTheComponentDoesNot) {
    s->StartRoutine(s->Scaled(0.05f));
    s->SetEnabled(false);
    SceneFixture::Frames(5);
    EXPECT_EQ(s->log.back(), "scaled done");

    s->SetEnabled(true);
    s->StartRoutine(s->Scaled(0.05f));
    s->Owner().SetActive(false);
    EXPECT_EQ(Rt().RoutineCount(), 0u);
    s->Owner().SetActive(true);
    // Ten frames outlast the 0.05 s wait, so the missing second "scaled done" shows that
    // reactivation does not resume a stopped routine.
    SceneFixture::Frames(10);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "scaled done", "begin"}));
}

TEST_F(Routines, ARoutineThatDeactivatesItsOwnObjectEndsAtItsNextWait) {
    s->StartRoutine(s->StopsItself());
    SceneFixture::Frames(5);
    EXPECT_EQ(s->log, (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(Rt().RoutineCount(), 0u);
}

TEST_F(Routines, StartingOnAnInactiveObjectLogsAndRunsNothing) {
    s->Owner().SetActive(false);
    // Calling Scaled makes the routine without running its body. StartRoutine refuses it here and
    // returns an empty handle, so not even "begin" is logged.
    EXPECT_FALSE(s->StartRoutine(s->Scaled(0.0f)));
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(Errors("could not start"), 1);
}

TEST_F(Routines, ContentErrorInsideARoutineIsLoggedAndEndsIt) {
    s->StartRoutine(s->Broken());
    SceneFixture::Frames(3);
    EXPECT_EQ(Errors("object \"S\", component Stepper, routine: missing reference"), 1);
    EXPECT_TRUE(s->log.empty());
    EXPECT_EQ(Rt().RoutineCount(), 0u);
}

TEST_F(Routines, StopRoutineStopsOnlyThatOne) {
    engine::RoutineHandle a = s->StartRoutine(s->Scaled(0.05f));
    s->StartRoutine(s->Real(0.05f));
    s->StopRoutine(a);
    SceneFixture::Frames(10);
    EXPECT_EQ(s->log, (std::vector<std::string>{"begin", "real done"}));
}

}  // namespace
