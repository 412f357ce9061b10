// Routines and timed calls at 60 fixed frames per second.
#include <gmock/gmock.h>

#include "fixtures/TestSupport.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;
using ::testing::ElementsAre;

namespace {

// Hosts routines and writes "step@frame" entries.
class Host : public Component {
 public:
  std::vector<std::string> log;
  void Mark(const std::string& step) { log.push_back(step + "@" + std::to_string(Time::frameCount())); }

  Routine WaitSeconds(float s) {
    Mark("start");
    co_await WaitForSeconds(s);
    Mark("resumed");
  }
  Routine WaitRealtime(float s) {
    co_await WaitForSecondsRealtime(s);
    Mark("real");
  }
  // Has no end of its own: it runs until it is stopped or its host is switched off or destroyed.
  Routine Ticker() {
    for (;;) {
      Mark("tick");
      co_await NextFrame();
    }
  }
  // Each level waits half a second and then awaits the level below, so the "innerDone" entries
  // come in reverse: 0 before 1.
  Routine Inner(int depth) {
    Mark("inner" + std::to_string(depth));
    co_await WaitForSeconds(0.5f);
    if (depth > 0) co_await Inner(depth - 1);
    Mark("innerDone" + std::to_string(depth));
  }
  Routine Outer() {
    Mark("outer");
    co_await Inner(1);
    Mark("outerDone");
  }
  Routine DeactivateSelf() {
    Mark("before");
    gameObject().SetActive(false);
    Mark("after");  // runs: the step goes on to its next wait
    co_await NextFrame();
    Mark("never");
  }
  Routine UntilFlag() {
    co_await WaitUntil([this] { return flag; });
    Mark("flag");
  }
  Routine EndOfFrame() {
    co_await WaitForEndOfFrame();
    Mark("end");
  }
  Routine Throws() {
    co_await NextFrame();
    throw std::runtime_error("routine broke");
  }
  Routine InnerThrows() {
    co_await Throws();
    Mark("unreachable");
  }
  Routine WaitOther(RoutineHandle other) {
    co_await other;
    Mark("otherDone");
  }
  bool flag = false;
};

using RoutineTest = EngineTest;

TEST_F(RoutineTest, FirstStepRunsInsideStartRoutineAndWaitForSecondsResumesOnTime) {
  Host* h = Make("h")->AddComponent<Host>();
  Frames(10);
  int64_t f = Time::frameCount();
  h->StartRoutine(h->WaitSeconds(1.5f));
  EXPECT_THAT(h->log, ElementsAre("start@" + std::to_string(f)));
  // 1.5 s are 90 frames. After 89 the routine still waits; the next one, frame 100, is where it
  // resumes.
  Frames(89);
  EXPECT_EQ(h->log.size(), 1u);
  Frames(1);
  EXPECT_EQ(h->log.back(), "resumed@" + std::to_string(f + 90));
}

TEST_F(RoutineTest, ZeroWaitAndNextFrameResumeInTheNextFrame) {
  Host* h = Make("h")->AddComponent<Host>();
  Frames(1);
  h->StartRoutine(h->WaitSeconds(0));
  h->StartRoutine(h->Ticker());
  Frames(2);
  // A wait of 0 still gives up the rest of the frame, so "resumed" is in frame 2 and not 1. Within
  // a frame the routines go on in the order they were started.
  EXPECT_THAT(h->log, ElementsAre("start@1", "tick@1", "resumed@2", "tick@2", "tick@3"));
}

TEST_F(RoutineTest, StopByHandleAndStopAll) {
  Host* h = Make("h")->AddComponent<Host>();
  RoutineHandle ticker = h->StartRoutine(h->Ticker());
  RoutineHandle waiter = h->StartRoutine(h->WaitSeconds(1));
  EXPECT_TRUE(ticker.IsRunning());
  Frames(1);
  h->StopRoutine(ticker);
  EXPECT_FALSE(ticker.IsRunning());
  Frames(3);
  EXPECT_EQ(std::count(h->log.begin(), h->log.end(), "tick@1"), 1);
  EXPECT_EQ(h->log.size(), 3u);  // start, tick@0, tick@1
  h->StopAllRoutines();
  EXPECT_FALSE(waiter.IsRunning());
  Frames(120);
  EXPECT_EQ(h->log.size(), 3u);
  h->StopRoutine(ticker);  // stopping again is harmless
}

TEST_F(RoutineTest, RoutineBelongsToTheComponentItWasStartedOn) {
  Host* code = Make("code")->AddComponent<Host>();
  Host* other = Make("other")->AddComponent<Host>();
  // The code's own routine, hosted on the other object.
  other->StartRoutine(code->Ticker());
  code->gameObject().SetActive(false);
  Frames(2);
  // Ticker writes to the log of code, whichever object hosts it: one tick on starting and one in
  // each of two frames.
  EXPECT_EQ(code->log.size(), 3u);  // the code's object being off does not stop it
  other->gameObject().SetActive(false);
  Frames(2);
  EXPECT_EQ(code->log.size(), 3u);
  other->gameObject().SetActive(true);
  Frames(2);
  EXPECT_EQ(code->log.size(), 3u);  // deactivation ended it for good
}

TEST_F(RoutineTest, AStepThatDeactivatesItsHostRunsToItsNextWaitThenEnds) {
  Host* h = Make("h")->AddComponent<Host>();
  RoutineHandle r = h->StartRoutine(h->DeactivateSelf());
  EXPECT_THAT(h->log, ElementsAre("before@0", "after@0"));
  // The routine has ended by the time StartRoutine returns, and switching the object on again does
  // not bring it back.
  EXPECT_FALSE(r.IsRunning());
  h->gameObject().SetActive(true);
  Frames(3);
  EXPECT_EQ(h->log.size(), 2u);
}

TEST_F(RoutineTest, DestroyingTheHostEndsItsRoutines) {
  Host* h = Make("h")->AddComponent<Host>();
  RoutineHandle r = h->StartRoutine(h->Ticker());
  Destroy(&h->gameObject());
  Frames(1);
  EXPECT_FALSE(r.IsRunning());
  EXPECT_EQ(engine().Routines().RunningCount(), 0u);
}

TEST_F(RoutineTest, NestedRoutinesRunToTheirEndBeforeTheCallerGoesOn) {
  Host* h = Make("h")->AddComponent<Host>();
  h->StartRoutine(h->Outer());
  Frames(61);
  // Two waits of 30 frames put the end at frame 60. All three "Done" entries share it, because
  // going back to the awaiting routine costs no extra frame.
  EXPECT_THAT(h->log, ElementsAre("outer@0", "inner1@0", "inner0@30", "innerDone0@60", "innerDone1@60", "outerDone@60"));
}

TEST_F(RoutineTest, ErrorsEndTheRoutineAndAreLogged) {
  LogCapture log;
  Host* h = Make("h")->AddComponent<Host>();
  RoutineHandle a = h->StartRoutine(h->Throws());
  RoutineHandle b = h->StartRoutine(h->InnerThrows());
  Frames(2);
  EXPECT_FALSE(a.IsRunning());
  EXPECT_FALSE(b.IsRunning());
  // Two lines, not three: the error inside InnerThrows is reported once, for the routine that was
  // started, and not again for the one it awaited.
  EXPECT_EQ(log.Count(LogLevel::Error, "Routine of Host on 'h' failed: routine broke"), 2);
  EXPECT_TRUE(h->log.empty());
}

TEST_F(RoutineTest, TimeScaleZeroFreezesScaledWaitsOnly) {
  Host* h = Make("h")->AddComponent<Host>();
  h->StartRoutine(h->WaitSeconds(0.5f));
  h->StartRoutine(h->WaitRealtime(0.5f));
  Time::SetTimeScale(0);
  // Frames go on being counted at scale 0, unlike in a pause. The real-time wait ends at frame 30,
  // while the scaled one gains nothing in 120 frames and needs its full 30 afterwards: frame 150.
  Frames(120);
  EXPECT_THAT(h->log, ElementsAre("start@0", "real@30"));
  EXPECT_EQ(Time::deltaTime(), 0.0f);
  Time::SetTimeScale(1);
  Frames(30);
  EXPECT_EQ(h->log.back(), "resumed@150");
}

TEST_F(RoutineTest, WaitUntilEndOfFrameAndWaitingForAnotherRoutine) {
  Host* h = Make("h")->AddComponent<Host>();
  h->StartRoutine(h->UntilFlag());
  h->StartRoutine(h->EndOfFrame());
  RoutineHandle waiter = h->StartRoutine(h->WaitSeconds(0.1f));
  h->StartRoutine(h->WaitOther(waiter));
  // Started outside a frame: the first end of frame is frame 1's.
  Frames(10);
  h->flag = true;
  Frames(1);
  // 0.1 s are 6 frames, and the routine awaiting that one goes on in the same frame. The flag is
  // set after frame 10, so the next check, in frame 11, finds it.
  EXPECT_THAT(h->log, ElementsAre("start@0", "end@1", "resumed@6", "otherDone@6", "flag@11"));
}

TEST_F(RoutineTest, StartingOnAnInactiveObjectIsRefused) {
  LogCapture log;
  Host* h = Make("h")->AddComponent<Host>();
  h->gameObject().SetActive(false);
  RoutineHandle r = h->StartRoutine(h->Ticker());
  // A refused start gives an empty handle, and the empty log shows that not even the first step
  // ran.
  EXPECT_FALSE(r);
  EXPECT_TRUE(h->log.empty());
  EXPECT_TRUE(log.Has("Routine couldn't be started because the game object 'h' is inactive"));
}

TEST_F(RoutineTest, TimedCallsByName) {
  Host* h = Make("h")->AddComponent<Host>();
  h->Invoke("Once", 0.5f, [h] { h->Mark("once"); });
  h->InvokeRepeating("Tick", 0.25f, 0.25f, [h] { h->Mark("tick"); });
  EXPECT_TRUE(h->IsInvoking("Once"));
  EXPECT_FALSE(h->IsInvoking("Other"));
  Frames(60);
  // 0.25 s are 15 frames, for the first delay and the interval alike. At frame 30 both calls are
  // due and the one set up first runs first.
  EXPECT_THAT(h->log, ElementsAre("tick@15", "once@30", "tick@30", "tick@45", "tick@60"));
  EXPECT_FALSE(h->IsInvoking("Once"));
  h->CancelInvoke("Tick");
  EXPECT_FALSE(h->IsInvoking());
  Frames(60);
  EXPECT_EQ(h->log.size(), 5u);

  h->Invoke("Late", 1.0f, [h] { h->Mark("late"); });
  // The pending call holds h as a plain pointer, so it has to be dropped with the component. The
  // 120 frames go past its due time of 60 to show that it does not run.
  Destroy(h);
  Frames(120);
  EXPECT_EQ(engine().TimedCalls().IsInvoking(nullptr, {}), false);
}

}  // namespace
