// Colour and sprite tracks, and fades, on objects drawn by a sprite renderer.
#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/Tween.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {

class DrawnTargetsTest : public testing_support::EngineTest {};

TEST_F(DrawnTargetsTest, ColourAndSpriteTracksLandOnTheRenderer) {
  GameObject* flash = Make("Flash");
  GameObject* picture = Make("picture", &flash->transform());
  auto* renderer = picture->AddComponent<SpriteRenderer>();
  auto clip = std::make_shared<AnimationClip>("MissingGradient", 0.5f);
  int color = clip->AddTrack("picture", AnimatedProperty::Color, 4);
  // Alpha climbs from 0 to 0.8 at 0.25 s and falls back to 0 at 0.5 s while red stays at 1, so a
  // sample at 0.125 s must blend to 0.4.
  clip->AddKey(color, 0, {1, 0, 0, 0});
  clip->AddKey(color, 0.25f, {1, 0, 0, 0.8f});
  clip->AddKey(color, 0.5f, {1, 0, 0, 0});
  int sprite = clip->AddTrack("picture", AnimatedProperty::Sprite);
  // Sprite keys switch instead of blending: the heart holds until 0.3 s, so 0.125 s shows the
  // heart and 0.375 s the coin.
  clip->AddSpriteKey(sprite, 0, "art/heart.svg");
  clip->AddSpriteKey(sprite, 0.3f, "art/coin.svg");
  auto controller = std::make_shared<AnimatorController>();
  controller->AddState("Idle", -1);
  // This state does not loop and names Idle as its follower; the last check relies on that.
  controller->AddState("MissingGradient", controller->AddClip(clip), false, "Idle");
  controller->Link();
  auto* animator = flash->AddComponent<Animator>();
  animator->SetController(controller);

  animator->Play("MissingGradient");
  animator->Advance(0.125f);
  EXPECT_NEAR(renderer->color.a, 0.4f, 1e-4);
  EXPECT_FLOAT_EQ(renderer->color.r, 1.0f);
  EXPECT_EQ(renderer->sprite(), "art/heart.svg");
  animator->Advance(0.25f);
  EXPECT_EQ(renderer->sprite(), "art/coin.svg");
  // Played on every miss: each play starts the flash over.
  animator->Play("MissingGradient");
  // Without the restart the time would be 0.625 s, past the clip's end. Starting over puts it at
  // 0.25 s, on the 0.8 peak.
  animator->Advance(0.25f);
  EXPECT_NEAR(renderer->color.a, 0.8f, 1e-4);
  animator->Advance(0.3f);
  EXPECT_EQ(animator->currentStateName(), "Idle");
}

TEST_F(DrawnTargetsTest, FadeChangesOnlyTheAlpha) {
  GameObject* o = Make("Logo");
  auto* renderer = o->AddComponent<SpriteRenderer>();
  renderer->color = Color(0.2f, 0.4f, 0.6f, 0.0f);
  bool done = false;
  Tween::Fade(*o, 1.0f, 0.5f, Ease::Linear).OnComplete([&] { done = true; });
  // 15 frames are 0.25 s, half of the fade, so the alpha is halfway from 0 to 1.
  Frames(15);
  EXPECT_NEAR(renderer->color.a, 0.5f, 1e-4);
  EXPECT_FLOAT_EQ(renderer->color.g, 0.4f);
  Frames(16);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(renderer->color.a, 1.0f);
  EXPECT_FLOAT_EQ(renderer->color.b, 0.6f);
}

}  // namespace
