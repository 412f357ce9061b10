/*
 * Checks that random draws follow the engine's seed and stay inside their ranges, and that queued
 * input is handed out in the next frame. Random draws come from a source the engine seeds, so an
 * Engine has to exist before Draws is called. The input tests queue events first and then run a
 * frame, since subscribers hear nothing until it runs.
 */
#include "fixtures/TestSupport.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// The order of the draws is part of the result: each takes the shared source further, and the last
// five depend on what the local generator is seeded with.
std::vector<float> Draws() {
  std::vector<float> out;
  for (int i = 0; i < 5; ++i) out.push_back(Random::value());
  for (int i = 0; i < 5; ++i) out.push_back(float(Random::Range(0, 100)));
  RandomGenerator g;  // seeded from the engine source
  for (int i = 0; i < 5; ++i) out.push_back(float(g.Next(1000)));
  return out;
}

TEST(RandomTest, TheSameSeedGivesTheSameDraws) {
  EngineOptions o;
  o.seed = 77;
  std::vector<float> first, second;
  {
    Engine e(o);
    first = Draws();
  }
  {
    Engine e(o);
    second = Draws();
  }
  EXPECT_EQ(first, second);
  o.seed = 78;
  Engine e(o);
  EXPECT_NE(Draws(), first);
}

TEST(RandomTest, RangesStayInsideTheirBounds) {
  Engine e;
  RandomGenerator g(5);
  for (int i = 0; i < 2000; ++i) {
    // For whole numbers the upper bound is left out, for floats it is allowed.
    int r = Random::Range(-3, 4);
    EXPECT_GE(r, -3);
    EXPECT_LT(r, 4);
    float f = Random::Range(1.5f, 2.5f);
    EXPECT_GE(f, 1.5f);
    EXPECT_LE(f, 2.5f);
    EXPECT_LT(g.Next(7), 7);
  }
  // An empty or backwards range gives its lower bound.
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(g.Next(0), 0);
  EXPECT_EQ(g.Next(4, 2), 4);
}

using InputTest = EngineTest;

TEST_F(InputTest, QueuedEventsReachSubscribersInTheNextFrameInOrder) {
  std::vector<std::string> seen;
  engine().input().Subscribe([&seen](const InputEvent& e) {
    seen.push_back(e.type == InputEvent::Type::Press     ? "press"
                   : e.type == InputEvent::Type::Release ? "release"
                                                         : "key");
  });
  Input& in = engine().input();
  in.Press({540, 960});
  in.Release({540, 960});
  in.KeyDown(Key::Escape);
  EXPECT_TRUE(seen.empty());
  Frames(1);
  EXPECT_EQ(seen, (std::vector<std::string>{"press", "release", "key"}));
  // A press and release within one frame set both edge flags and leave the button not held.
  EXPECT_TRUE(in.GetMouseButtonDown());
  EXPECT_TRUE(in.GetMouseButtonUp());
  EXPECT_FALSE(in.GetMouseButton());
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  EXPECT_EQ(in.mousePosition(), glm::vec2(540, 960));
  Frames(1);
  EXPECT_FALSE(in.GetMouseButtonDown());
  EXPECT_FALSE(in.GetKeyDown(Key::Escape));
}

TEST_F(InputTest, AFailingSubscriberDoesNotStopTheOthers) {
  testing_support::LogCapture log;
  int reached = 0;
  Input& in = engine().input();
  in.Subscribe([](const InputEvent&) { throw std::runtime_error("bad handler"); }, -1);
  int id = in.Subscribe([&reached](const InputEvent&) { ++reached; });
  in.Press({1, 1});
  Frames(1);
  EXPECT_EQ(reached, 1);
  EXPECT_TRUE(log.Has("bad handler"));
  in.Unsubscribe(id);
  in.Press({1, 1});
  Frames(1);
  EXPECT_EQ(reached, 1);
}

}  // namespace
