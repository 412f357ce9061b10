// Pictures that fit the screen, drift upward in a loop and turn.
#include "fixtures/TestSupport.h"
#include "platform/ui/RectTransform.h"
#include "shell/ui/ScreenEffects.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Checks three screen effects by their arithmetic: a background scaled to the screen, a picture
// that drifts up and wraps, and one that turns. The scale is computed once, when the component is
// added, while the other two move a little with every frame. The tests therefore choose speeds and
// frame counts that give exact distances at 60 frames a second.
class ScreenEffectsTest : public EngineTest {};

TEST_F(ScreenEffectsTest, FullScreenSpriteScalesToTheScreen) {
  // Each axis grows with its own screen side: 96.3 x 1440 / 1080 = 128.4 and 79 x 2560 / 1920 =
  // 105.333. With useMax both axes take the smaller of the two, so 2160 x 1920 gives 192.6 and 79,
  // and 79 wins.
  struct Case {
    int width, height;
    bool useMax;
    Vector3 scale;
  } cases[] = {
      {1080, 1920, false, {96.3f, 79, 0}},
      {1080, 1920, true, {79, 79, 0}},
      {1440, 2560, false, {128.4f, 105.333f, 0}},
      {1440, 2560, true, {105.333f, 105.333f, 0}},
      {2160, 1920, true, {79, 79, 0}},  // a wide screen: the height limits
  };
  auto* sprite = Make("Background")->AddComponent<FullScreenSprite>();
  for (const Case& c : cases) {
    sprite->_useMax = c.useMax;
    Vector3 s = sprite->ScaleFor(c.width, c.height);
    EXPECT_NEAR(s.x, c.scale.x, 0.01f) << c.width << "x" << c.height << " max " << c.useMax;
    EXPECT_NEAR(s.y, c.scale.y, 0.01f) << c.width << "x" << c.height << " max " << c.useMax;
    EXPECT_EQ(s.z, 0);
  }
}

TEST_F(ScreenEffectsTest, FullScreenSpriteTakesTheScreenSizeWhenMade) {
  GameObject* go = Make("Background");
  auto* sprite = go->AddComponent<FullScreenSprite>();  // headless: the 1080 x 1920 design screen
  EXPECT_NEAR(go->transform().localScale().x, 96.3f, 1e-4);
  EXPECT_NEAR(go->transform().localScale().y, 79, 1e-4);
  EXPECT_EQ(go->transform().localScale().z, 0);
  // Changing an input afterwards and running frames must not bring about a new calculation.
  sprite->defaultScaleWidth = 10;
  Frames(2);
  EXPECT_NEAR(go->transform().localScale().x, 96.3f, 1e-4);  // taken once
}

TEST_F(ScreenEffectsTest, RotateUISpriteDriftsUpAndWrapsBackTo72) {
  GameObject* go = Make("Bubbles");
  auto* rect = go->AddComponent<ui::RectTransform>();
  rect->anchoredPosition = {10, 900};
  auto* drift = go->AddComponent<RotateUISprite>();
  drift->_speed = 60;  // one unit per frame
  drift->_anchoredStartPosition = {-55, 300};
  Frames(1);
  // Only x comes from the start position. The height continues from where the picture was, 900 +
  // 1, and ignores the 300.
  EXPECT_NEAR(rect->anchoredPosition.x, -55, 1e-4);
  EXPECT_NEAR(rect->anchoredPosition.y, 901, 1e-3);
  rect->anchoredPosition.y = 932.5f;
  Frames(1);
  // 932.5 + 1 = 933.5 passes the limit of 933, and taking off 861.5 leaves 72.
  EXPECT_NEAR(rect->anchoredPosition.y, 933.5f - 861.5f, 1e-3);  // past 933: back to 72, not the start y
  Frames(1);
  EXPECT_NEAR(rect->anchoredPosition.y, 73, 1e-3);
}

TEST_F(ScreenEffectsTest, RotateUISpriteTakesAbout287SecondsFromBottomToTop) {
  GameObject* go = Make("Bubbles");
  auto* rect = go->AddComponent<ui::RectTransform>();
  rect->anchoredPosition = {-55, 72};
  go->AddComponent<RotateUISprite>();  // 3 units per second
  int frames = 0;
  float last = 72;
  // The way from 72 to 933 is 861 units, which at 3 per second takes 287 s, about 17220 frames.
  // The bound of 24000 frames ends the loop if the picture never wraps.
  while (frames < 60 * 400) {
    Frames(1);
    ++frames;
    // The height only grows while drifting, so a smaller value than last time marks the wrap. last
    // then keeps the highest point seen.
    if (rect->anchoredPosition.y < last) break;  // wrapped
    last = rect->anchoredPosition.y;
  }
  EXPECT_NEAR(frames / 60.0f, 287.0f, 0.5f);
  EXPECT_GT(last, 932.9f);
}

TEST_F(ScreenEffectsTest, RotationUITurnsAboutTheWorldZAxis) {
  GameObject* parent = Make("Panel");
  parent->transform().SetEulerAngles({0, 0, 30});
  GameObject* go = Make("Sun", &parent->transform());
  go->AddComponent<ui::RectTransform>();
  go->AddComponent<RotationUI>()->_speed = 90;
  Frames(30);
  // 30 frames are half a second, so 90 degrees per second give 45, on top of the 30 inherited from
  // the parent.
  EXPECT_NEAR(go->transform().eulerAngles().z, 30 + 45, 0.05f);
}

}  // namespace
