/*
 * Checks the easing curves and the tweens that use them to change transforms and plain values over
 * time. Starting a tween registers it, and the engine's frames then move it along until it
 * completes, is killed or loses its target. Time is counted in frames of 1/60 s, so 15 frames are
 * 0.25 s, and the tests often run one frame more than a duration needs to leave room for rounding.
 * Many callbacks write to local variables by reference, so those tweens must be over before the
 * variables go.
 */
#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "platform/animation/Tween.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

class TweenTest : public EngineTest {};

TEST(EasingTest, EndsAndShapes) {
  // Walks the enum by number, so a curve is covered only if it lies between Linear and
  // InOutBounce.
  for (int e = int(Ease::Linear); e <= int(Ease::InOutBounce); ++e) {
    EXPECT_NEAR(Evaluate(Ease(e), 0.0f), 0.0f, 1e-5) << e;
    EXPECT_NEAR(Evaluate(Ease(e), 1.0f), 1.0f, 1e-5) << e;
  }
  EXPECT_FLOAT_EQ(Evaluate(Ease::Linear, 0.3f), 0.3f);
  // Half squared is 0.25; the Out form mirrors it, giving 1 - 0.25 = 0.75.
  EXPECT_FLOAT_EQ(Evaluate(Ease::InQuad, 0.5f), 0.25f);
  EXPECT_FLOAT_EQ(Evaluate(Ease::OutQuad, 0.5f), 0.75f);
  EXPECT_NEAR(Evaluate(Ease::InOutSine, 0.5f), 0.5f, 1e-6);
  EXPECT_LT(Evaluate(Ease::InBack, 0.2f), 0.0f);    // pulls back first
  EXPECT_GT(Evaluate(Ease::OutBack, 0.8f), 1.0f);   // overshoots
  EXPECT_EQ(EaseFromName("InOutElastic"), Ease::InOutElastic);
  EXPECT_FALSE(EaseFromName("Wobbly").has_value());
}

TEST_F(TweenTest, EndValuesAndCompletionWithEasings) {
  for (Ease ease : {Ease::Linear, Ease::OutQuad, Ease::InOutElastic, Ease::OutBounce}) {
    GameObject* o = Make("Board");
    o->transform().SetLocalPosition({-3, 1, 0});
    int done = 0;
    Tween::MoveLocalX(o->transform(), 3.0f, 0.5f, ease).OnComplete([&] { ++done; });
    Frames(15);  // 0.25 s
    EXPECT_EQ(done, 0);
    // Halfway from -3 to 3 is 0 for the straight curve; the others are held only to their end
    // values.
    if (ease == Ease::Linear) {
      EXPECT_NEAR(o->transform().localPosition().x, 0.0f, 1e-4);
    }
    Frames(16);
    EXPECT_EQ(done, 1);
    EXPECT_FLOAT_EQ(o->transform().localPosition().x, 3.0f);
    EXPECT_FLOAT_EQ(o->transform().localPosition().y, 1.0f);
    Frames(5);
    EXPECT_EQ(done, 1);  // once
  }
}

TEST_F(TweenTest, MoveRotateScaleAndValue) {
  GameObject* o = Make("Thing");
  Tween::Move(o->transform(), {1, 2, 0}, 0.25f);
  Tween::Rotate(o->transform(), {0, 0, 90}, 0.25f, Ease::Linear);
  Tween::Scale(o->transform(), {2, 2, 1}, 0.25f);
  float value = 0;
  // Delay and duration together take 0.75 s, or 45 frames. After 20 frames it is still waiting,
  // and 65 are enough to finish.
  Tween::Value(10, 20, 0.25f, [&](float v) { value = v; }, Ease::Linear).SetDelay(0.5f);
  Frames(20);
  EXPECT_NEAR(o->transform().position().x, 1.0f, 1e-5);
  EXPECT_NEAR(o->transform().position().y, 2.0f, 1e-5);
  EXPECT_NEAR(o->transform().localEulerAngles().z, 90.0f, 1e-3);
  EXPECT_NEAR(o->transform().localScale().x, 2.0f, 1e-5);
  // Still the variable's own 0 and not the tween's start value of 10: the setter is not called
  // during the delay.
  EXPECT_EQ(value, 0.0f);  // still waiting for its delay
  Frames(45);
  EXPECT_FLOAT_EQ(value, 20.0f);
  EXPECT_EQ(Tween::ActiveCount(), 0);
}

TEST_F(TweenTest, KillingStopsWhereItIsOrCompletes) {
  GameObject* o = Make("Thing");
  int done = 0;
  TweenHandle h = Tween::MoveLocal(o->transform(), {4, 0, 0}, 1.0f, Ease::Linear).OnComplete([&] { ++done; });
  Frames(30);
  EXPECT_TRUE(h.IsActive());
  // A plain Kill leaves the object where it is, about 2 of 4 units along after half a second, and
  // skips the completion callback.
  h.Kill();
  EXPECT_FALSE(h.IsActive());
  float stopped = o->transform().localPosition().x;
  EXPECT_NEAR(stopped, 2.0f, 0.1f);
  Frames(60);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, stopped);
  EXPECT_EQ(done, 0);

  TweenHandle h2 = Tween::MoveLocal(o->transform(), {-1, 0, 0}, 1.0f).OnComplete([&] { ++done; });
  // With true, the tween jumps to its end value and runs its callback within this call, so no
  // frame is needed before the checks.
  h2.Kill(true);
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, -1.0f);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, KillByTargetAndDestroyedTargets) {
  GameObject* a = Make("A");
  GameObject* b = Make("B");
  Tween::MoveLocal(a->transform(), {1, 0, 0}, 1.0f);
  Tween::Scale(a->transform(), {2, 2, 2}, 1.0f);
  Tween::MoveLocal(b->transform(), {1, 0, 0}, 1.0f);
  int ran = 0;
  // A value tween has no object of its own. Tying it to b makes it end together with b.
  Tween::Value(0, 1, 1.0f, [&](float) { ++ran; }).SetTarget(*b);
  EXPECT_EQ(Tween::Kill(*a), 2);
  EXPECT_EQ(Tween::ActiveCount(), 2);
  Destroy(b);
  Frames(2);
  EXPECT_EQ(Tween::ActiveCount(), 0);  // ended with their target, quietly
  EXPECT_EQ(ran, 1);  // one frame ran before the object went
}

TEST_F(TweenTest, LoopsAndYoyo) {
  float value = -1;
  int done = 0;
  // Two plays of 0.25 s, the second one backwards, so the value ends at 0 again. Completion fires
  // once after both, not after each play.
  Tween::Value(0, 1, 0.25f, [&](float v) { value = v; }, Ease::Linear).SetLoops(2, true).OnComplete([&] { ++done; });
  Frames(15);  // 0.25 s: the first play is over
  EXPECT_NEAR(value, 1.0f, 1e-4);
  Frames(15);  // the second play goes back
  EXPECT_NEAR(value, 0.0f, 1e-4);
  EXPECT_EQ(done, 1);
}

TEST_F(TweenTest, ThrowingCompletionIsLoggedAndTheFrameGoesOn) {
  testing_support::LogCapture log;
  GameObject* o = Make("Thing");
  // The exception leaves the callback during a frame, so the update has to catch it; otherwise it
  // would reach this test and fail it.
  Tween::MoveLocal(o->transform(), {1, 0, 0}, 0.1f).OnComplete([] { throw std::runtime_error("boom"); });
  Frames(10);
  EXPECT_TRUE(log.Has("boom"));
  EXPECT_FLOAT_EQ(o->transform().localPosition().x, 1.0f);
}

}  // namespace
