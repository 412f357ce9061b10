// The demo scene headless: the figure is drawn, its skins show, its states and sounds run.
#include <gtest/gtest.h>

#include <filesystem>

#include "fixtures/TestSupport.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "app/demos/AnimationDemo.h"
#include "platform/audio/AudioSystem.h"
#include "platform/render/RenderSystem.h"

using namespace engine;

namespace {

class AnimationDemoTest : public testing_support::EngineTest {};

TEST_F(AnimationDemoTest, FigureSwitchesSkinsAndStatesWithSound) {
  RegisterAnimationDemo();
  testing_support::LogCapture log;
  ASSERT_TRUE(SceneRegistry::Load("anim-demo"));
  auto* figure = engine().FindObjectOfType<SkeletonAnimation>();
  auto* animator = engine().FindObjectOfType<Animator>();
  ASSERT_NE(figure, nullptr);
  ASSERT_NE(animator, nullptr);
  RenderSystem& render = RenderSystem::Current();
  // A point inside where the hats sit, above the head.
  const int hatX = 540, hatY = 720;

  Frames(60);
  EXPECT_EQ(figure->skinName(), "Normal");
  EXPECT_EQ(animator->currentStateName(), "Idle");
  Color bare = render.PixelAt(hatX, hatY);
  Color head = render.PixelAt(395, 1000);  // a cheek
  auto dir = std::filesystem::temp_directory_path();
  EXPECT_TRUE(render.SaveLastFrame((dir / "tbm_anim_demo_normal.png").string()));

  Frames(40);  // the first change: the chef's hat and the open mouth
  EXPECT_EQ(figure->skinName(), "boss");
  EXPECT_EQ(animator->currentStateName(), "OpenMouth");
  Frames(75);
  Color hat = render.PixelAt(hatX, hatY);
  EXPECT_TRUE(render.SaveLastFrame((dir / "tbm_anim_demo_boss.png").string()));

  EXPECT_NE(bare, hat);
  EXPECT_GT(hat.r + hat.g + hat.b, 2.8f);   // the white hat
  EXPECT_LT(head.b, 0.6f);                  // orange fur where the head is
  EXPECT_GT(head.r, 0.8f);
  EXPECT_GE(AudioSystem::Get().CountPlayed("chew"), 1);  // the close-mouth event chewed
  EXPECT_GE(AudioSystem::Get().CountPlayed("coins"), 1);
  EXPECT_EQ(AudioSystem::Get().CountPlayed("background"), 1);
  EXPECT_FALSE(log.Has("cannot"));  // every asset was found
}

}  // namespace
