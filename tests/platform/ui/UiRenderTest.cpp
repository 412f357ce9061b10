/*
 * Draws UI elements in real engine frames and judges them by the pixels read back from
 * RenderSystem. Elements are placed in canvas points, with the origin at the centre and y up,
 * while Marked takes screen pixels from the top left, so its rectangles are converted by hand: x +
 * 540 and 960 - y. A change to an element shows in the pixels only after Frames has run, which is
 * why each check follows one.
 */
#include <gtest/gtest.h>

#include "../render/RenderTestSupport.h"
#include "UiTestSupport.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/WorldText.h"

using namespace engine::ui;
using engine::Color;
using engine::RenderSystem;
using render_test::Near;

namespace {

class UiRenderTest : public ui_test::UiTest {
 protected:
  Color At(glm::vec2 canvasPoint) {
    // Canvas point (50, 50) becomes pixel (590, 910).
    glm::vec2 p = Pixel(canvasPoint);
    return RenderSystem::Current().PixelAt(int(p.x), int(p.y));
  }
  // How many pixels of a rectangle differ from the background.
  int Marked(const engine::RectF& r) {
    Color bg = RenderSystem::Current().backgroundColor;
    int n = 0;
    // The right and bottom edges are excluded: {340, 910, 400, 100} covers x 340 to 739 and y 910
    // to 1009, which is 40,000 pixels. Any colour further than the tolerance from the background
    // counts.
    for (int y = int(r.y); y < int(r.y + r.h); ++y)
      for (int x = int(r.x); x < int(r.x + r.w); ++x)
        if (!Near(RenderSystem::Current().PixelAt(x, y), bg, 0.1f)) ++n;
    return n;
  }
};

TEST_F(UiRenderTest, HorizontalFillCoversItsShare) {
  auto* img = CreateImage(root(), "Bar", Color(1, 0, 0), {0, 0}, {400, 100});
  img->fillMethod = FillMethod::Horizontal;
  struct Case { float amount; int origin; };
  for (Case c : {Case{0.5f, 0}, Case{0.25f, 0}, Case{0.5f, 1}, Case{0.0f, 0}, Case{1.0f, 0}}) {
    img->fillAmount = c.amount;
    img->fillOrigin = c.origin;
    Frames(1);
    // The bar's left edge is 540 - 200 = 340 and its top is 960 - 50 = 910. An amount of 0.25
    // should mark 10,000 pixels; the slack of 400 equals four columns of the bar.
    int covered = Marked({340, 910, 400, 100});
    EXPECT_NEAR(covered, int(40000 * c.amount), 400) << c.amount << " from " << c.origin;
    // Empty and full bars have no boundary between a filled and an unfilled side, so they are
    // checked by count alone.
    if (c.amount > 0 && c.amount < 1) {
      // The filled part starts at the origin's side.
      float inside = c.origin == 0 ? -190.0f : 190.0f;
      EXPECT_TRUE(Near(At({inside, 0}), Color(1, 0, 0)));
      EXPECT_TRUE(Near(At({-inside, 0}), RenderSystem::Current().backgroundColor));
    }
  }
}

TEST_F(UiRenderTest, RadialAndVerticalFillsCoverTheirShare) {
  auto* img = CreateImage(root(), "Timer", Color(0, 0, 1), {0, 0}, {200, 200});
  img->fillMethod = FillMethod::Radial360;
  img->fillOrigin = 2;  // from the top, clockwise
  img->fillAmount = 0.25f;
  Frames(1);
  // A quarter of 200 × 200 pixels is 10,000.
  EXPECT_NEAR(Marked({440, 860, 200, 200}), 10000, 300);
  EXPECT_TRUE(Near(At({50, 50}), Color(0, 0, 1)));     // top-right quarter filled
  EXPECT_FALSE(Near(At({-50, 50}), Color(0, 0, 1)));   // top-left not
  img->fillMethod = FillMethod::Vertical;
  // Origin 0 fills from the bottom: 0.3 of the height covers y from -100 to -40, or 12,000 pixels,
  // so -90 is inside and 90 is not.
  img->fillOrigin = 0;
  img->fillAmount = 0.3f;
  Frames(1);
  EXPECT_NEAR(Marked({440, 860, 200, 200}), 12000, 300);
  EXPECT_TRUE(Near(At({0, -90}), Color(0, 0, 1)));
  EXPECT_FALSE(Near(At({0, 90}), Color(0, 0, 1)));
}

TEST_F(UiRenderTest, TextPixelsStayInsideTheTextRectangle) {
  for (const char* s : {"Hello", "Привет", "你好世界"}) {
    auto* t = CreateText(root(), "T", s, 60, Color(0, 0, 0), {0, 0}, {500, 120});
    t->alignment = engine::TextAnchor::MiddleCenter;
    Frames(1);
    // 540 - 250 = 290 and 960 - 60 = 900. The two bands checked below touch this rectangle's top
    // and bottom edges.
    engine::RectF inside{290, 900, 500, 120};
    int in = Marked(inside);
    EXPECT_GT(in, 300) << s;
    // Nothing drawn around it.
    EXPECT_EQ(Marked({290, 840, 500, 60}), 0) << s;
    EXPECT_EQ(Marked({290, 1020, 500, 60}), 0) << s;
    // Without this the next string would be drawn over this one and both would be counted.
    engine().DestroyImmediate(&t->gameObject());
  }
  // Left alignment puts the ink at the left.
  auto* t = CreateText(root(), "T", "Hi", 60, Color(0, 0, 0), {0, 0}, {500, 120});
  t->alignment = engine::TextAnchor::MiddleLeft;
  Frames(1);
  EXPECT_GT(Marked({290, 900, 120, 120}), 100);
  EXPECT_EQ(Marked({540, 900, 250, 120}), 0);
}

TEST_F(UiRenderTest, OverlayDrawsOverTheWorldAndWorldCanvasesFollowTheirObject) {
  auto* wc = CreateWorldCanvas("Health", {200, 40});
  // 100 pixels make one world unit here, so the bar reaches 100 pixels either side of its centre:
  // 90 is inside, 110 outside.
  wc->transform().SetPosition({2, 3, 0});
  auto* bar = CreateImage(wc->transform(), "Bar", Color(0, 1, 0), {0, 0}, {200, 40});
  (void)bar;
  Frames(1);
  // World (2, 3) is pixel (740, 660); the bar is 2 × 0.4 units.
  EXPECT_TRUE(Near(RenderSystem::Current().PixelAt(740 + 90, 660), Color(0, 1, 0)));
  EXPECT_FALSE(Near(RenderSystem::Current().PixelAt(740 + 110, 660), Color(0, 1, 0)));
  // Canvas point (200, 300) is also pixel (740, 660), so the cover lies right over the bar's
  // centre.
  CreateImage(root(), "Cover", Color(1, 0, 1), {200, 300}, {100, 100});
  Frames(1);
  EXPECT_TRUE(Near(RenderSystem::Current().PixelAt(740, 660), Color(1, 0, 1)));
}

TEST_F(UiRenderTest, SteadyTextIsRenderedOnce) {
  auto* t = CreateText(root(), "T", "Score 10", 44, Color(0, 0, 0), {0, 300}, {400, 80});
  auto* go = Make("World text");
  auto* wt = go->AddComponent<engine::WorldText>();
  wt->text = "+5";
  Frames(30);
  EXPECT_GT(Marked({340, 620, 400, 80}), 50);
  EXPECT_EQ(t->renderCount(), 1);
  t->color = Color(1, 0, 0);  // a colour change needs no new picture
  Frames(5);
  EXPECT_EQ(t->renderCount(), 1);
  int red = 0;
  // Row 660 is the middle of the text, 960 - 300. The wider tolerance also accepts pixels slightly
  // blended at the glyph edges.
  for (int x = 340; x < 740; ++x)
    if (Near(RenderSystem::Current().PixelAt(x, 660), Color(1, 0, 0), 0.15f)) ++red;
  EXPECT_GT(red, 5);
  t->text = "Score 11";
  Frames(5);
  // Five frames passed, yet the new string adds a single render.
  EXPECT_EQ(t->renderCount(), 2);
  // The world text pops into view at the world origin.
  EXPECT_GT(Marked({500, 930, 80, 60}), 20);
  (void)wt;
}

}  // namespace
