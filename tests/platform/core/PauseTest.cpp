// The application paused (window minimised or unfocused): game time stops, nothing
// runs or is drawn but the while-paused services, and it all goes on after resuming.
#include <gmock/gmock.h>

#include <thread>

#include "fixtures/TestSupport.h"
#include "foundation/Dispatcher.h"
#include "platform/render/RenderSystem.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;
using ::testing::ElementsAre;

namespace {

// One frame in seconds. The waits below are counted in it: 30 frames are half a second, 60 are one
// second.
constexpr double kStep = 1.0 / 60.0;

// Counts its frame calls and writes in which frame its timed work happened.
class Clockwork : public Component {
 public:
  int updates = 0, lateUpdates = 0;
  std::vector<bool> pauses;
  std::vector<std::string> log;
  void Update() override { ++updates; }
  void LateUpdate() override { ++lateUpdates; }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
  // The frame number comes from Time::frameCount, which stands still during a pause, so an entry
  // such as "real@7" counts game frames and leaves out the paused ones.
  void Mark(const std::string& what) { log.push_back(what + "@" + std::to_string(Time::frameCount())); }
  Routine Wait(float seconds) {
    co_await WaitForSeconds(seconds);
    Mark("routine");
  }
  Routine WaitReal(float seconds) {
    co_await WaitForSecondsRealtime(seconds);
    Mark("real");
  }
  int services = 0;
  void Service() { ++services; }
  void FailingService() { throw std::runtime_error("the socket broke"); }
};

class Subsystem : public EngineSystem {
 public:
  int fixedSteps = 0, whilePaused = 0;
  std::vector<bool> pauses;
  void FixedStep(float) override { ++fixedSteps; }
  void WhilePaused() override { ++whilePaused; }
  void OnApplicationPause(bool paused) override { pauses.push_back(paused); }
};

class PauseTest : public EngineTest {
 protected:
  PauseTest() {
    clock = Make("Clock")->AddComponent<Clockwork>();
    system = &engine().AddSystem<Subsystem>();
    RenderSystem::Of(engine());
  }
  int64_t FramesDrawn() { return RenderSystem::Of(engine()).stats().frames; }
  Clockwork* clock;
  Subsystem* system;
};

TEST_F(PauseTest, TimeStopsAndNothingRunsOrIsDrawnUntilResumed) {
  clock->StartRoutine(clock->Wait(1.0f));
  clock->Invoke("Ring", 1.0f, [c = Ref<Clockwork>(clock)] { c->Mark("invoke"); });
  Frames(30);  // half a second
  // Held as a copy, because these values must stay as they were before the pause while the
  // engine's own go on changing.
  const TimeState before = engine().TimeData();
  const int updates = clock->updates, lates = clock->lateUpdates, steps = system->fixedSteps;
  const int64_t drawn = FramesDrawn();

  engine().SetApplicationPaused(true);
  EXPECT_TRUE(Application::isPaused());
  EXPECT_THAT(clock->pauses, ElementsAre(true));
  EXPECT_THAT(system->pauses, ElementsAre(true));
  Frames(600);  // ten seconds in the background

  const TimeState& paused = engine().TimeData();
  EXPECT_EQ(paused.time, before.time);
  EXPECT_EQ(paused.unscaledTime, before.unscaledTime);
  EXPECT_EQ(paused.frameCount, before.frameCount);
  EXPECT_NEAR(paused.realtime - before.realtime, 10.0, 1e-6) << "real time goes on";
  EXPECT_EQ(clock->updates, updates);
  EXPECT_EQ(clock->lateUpdates, lates);
  EXPECT_EQ(system->fixedSteps, steps);
  EXPECT_EQ(FramesDrawn(), drawn);
  EXPECT_TRUE(clock->log.empty()) << "routines and timed calls wait";

  engine().SetApplicationPaused(false);
  EXPECT_THAT(clock->pauses, ElementsAre(true, false));
  EXPECT_THAT(system->pauses, ElementsAre(true, false));
  Frames(1);
  EXPECT_NEAR(Time::deltaTime(), kStep, 1e-6) << "no jump by the time spent paused";
  EXPECT_NEAR(engine().TimeData().time, before.time + kStep, 1e-9);
  EXPECT_EQ(clock->updates, updates + 1);
  EXPECT_EQ(FramesDrawn(), drawn + 1);
  // The waits that had half a second left get it in game time.
  Frames(28);
  // Of the 60 frames that make one second, 30 ran before the pause and 1 + 28 after it: 59, so
  // nothing is due yet. The next one is frame 60, and there the timed call runs ahead of the
  // routine although the routine was started first.
  EXPECT_TRUE(clock->log.empty());
  Frames(1);
  EXPECT_THAT(clock->log, ElementsAre("invoke@60", "routine@60"));
}

TEST_F(PauseTest, ARealtimeWaitThatEndedWhilePausedResumesInTheFirstFrameBack) {
  clock->StartRoutine(clock->WaitReal(1.0f));
  Frames(6);
  // The wait began at frame 0 and 6 frames used 0.1 s of it. The 120 paused frames are 2 s of real
  // time, so it runs out during the pause, but the routine may only go on in a game frame, which
  // is frame 7.
  engine().SetApplicationPaused(true);
  Frames(120);
  EXPECT_TRUE(clock->log.empty());
  engine().SetApplicationPaused(false);
  Frames(1);
  EXPECT_THAT(clock->log, ElementsAre("real@7"));
}

TEST_F(PauseTest, ServicesRunAFewTimesASecondWhilePausedAndNeverWhilePlaying) {
  engine().AddPausedService(*clock, &Clockwork::Service);
  Frames(60);
  EXPECT_EQ(clock->services, 0);
  EXPECT_EQ(system->whilePaused, 0);

  engine().SetApplicationPaused(true);
  Frames(1);  // at once
  EXPECT_EQ(clock->services, 1);
  EXPECT_EQ(system->whilePaused, 1);
  // The first paused frame runs the services and starts the interval afresh. At 0.25 s that is 15
  // frames: 14 more do nothing and the 15th brings the second call.
  EXPECT_NEAR(engine().SecondsToPausedService(), Engine::kPausedServiceInterval, 1e-6);
  Frames(14);
  EXPECT_EQ(clock->services, 1);
  Frames(1);  // a quarter of a second later
  EXPECT_EQ(clock->services, 2);
  Frames(60);
  EXPECT_EQ(clock->services, 6);
  EXPECT_EQ(system->whilePaused, 6);

  // An inactive owner's service waits; a destroyed owner's goes.
  clock->gameObject().SetActive(false);
  Frames(15);
  EXPECT_EQ(clock->services, 6);
  EXPECT_EQ(system->whilePaused, 7);
  clock->gameObject().SetActive(true);
  Frames(15);
  EXPECT_EQ(clock->services, 7);
  // The clock pointer must not be used after this, so only the system's count is read: 7, then 8
  // with the clock active again, then 9.
  engine().DestroyImmediate(&clock->gameObject());
  Frames(15);
  EXPECT_EQ(system->whilePaused, 9);
}

TEST_F(PauseTest, AFailingServiceIsLoggedAndTheOthersStillRun) {
  engine().AddPausedService(*clock, &Clockwork::FailingService);
  // The same method registered twice is two services, each with its own id. The failing one was
  // registered before them, and both still have to run in the round in which it throws.
  int removed = engine().AddPausedService(*clock, &Clockwork::Service);
  engine().AddPausedService(*clock, &Clockwork::Service);
  LogCapture log;
  engine().SetApplicationPaused(true);
  Frames(1);
  EXPECT_EQ(log.Count(LogLevel::Error, "Error in Clockwork.WhilePaused on 'Clock': the socket broke"), 1);
  EXPECT_EQ(clock->services, 2);
  engine().RemovePausedService(removed);
  Frames(15);
  EXPECT_EQ(clock->services, 3);
}

TEST_F(PauseTest, TheDispatcherStillDrainsWhilePaused) {
  auto* dispatcher = Make("Dispatcher")->AddComponent<Dispatcher>();
  int ran = 0;
  engine().SetApplicationPaused(true);
  Frames(1);
  std::thread worker([dispatcher, &ran] { dispatcher->Enqueue([&ran] { ++ran; }); });
  // Joining first makes sure the call is queued before the count is read. The worker only queues
  // it; ran is changed later, in a frame run by the test's own thread.
  worker.join();
  EXPECT_EQ(Dispatcher::QueuedCount(), 1u);
  // The first paused frame already used its service, before anything was queued, so the next comes
  // 15 frames after it.
  Frames(14);
  EXPECT_EQ(ran, 0) << "not before the next service";
  Frames(1);
  EXPECT_EQ(ran, 1);
  EXPECT_EQ(Dispatcher::QueuedCount(), 0u);
  EXPECT_EQ(engine().TimeData().frameCount, 0) << "still no game frame";

  engine().SetApplicationPaused(false);
  dispatcher->Enqueue([&ran] { ++ran; });
  Frames(1);
  EXPECT_EQ(ran, 2) << "and every frame again once playing";
}

// A windowed engine measures frames on the wall clock: the first frame after a
// pause must not carry the time spent paused.
TEST(PauseOnTheWallClock, TheFirstFrameAfterResumingIsOneStepLong) {
  EngineOptions options;
  // Without headless the length of a frame is measured instead of fixed, which is what could let a
  // pause leak into it.
  options.headless = false;
  options.seed = 1;
  Engine engine(options);
  engine.RunFrames(3);
  engine.SetApplicationPaused(true);
  // Long enough to stand out: a first frame measured from the last one before the pause would be
  // at least 0.3 s instead of options.frameTime.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  engine.RunFrames(2);
  double time = engine.TimeData().time;
  engine.SetApplicationPaused(false);
  engine.Frame();
  EXPECT_DOUBLE_EQ(engine.TimeData().deltaTime, options.frameTime);
  EXPECT_DOUBLE_EQ(engine.TimeData().time, time + options.frameTime);
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  engine.Frame();
  EXPECT_GT(engine.TimeData().deltaTime, 0.015) << "then the wall clock again";
}

}  // namespace
