// The off-screen frame: smooth edges on turned pictures, the same pixels from the
// vector and plain spans, and frames drawn only where they changed matching full redraws.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "RenderTestSupport.h"
#include "fixtures/TestSupport.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SoftFrame.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/WorldText.h"
#include "platform/ui/UI.h"

using engine::Color;
using engine::RenderSystem;
using engine::SoftFrame;
using engine::SoftTarget;
using engine::SpriteRenderer;

namespace {

constexpr int kW = RenderSystem::kDesignWidth;
constexpr int kH = RenderSystem::kDesignHeight;

class SoftFrameTest : public testing_support::EngineTest {
 protected:
  SpriteRenderer* Sprite(const std::string& path, engine::Vector3 at = {0, 0, 0}) {
    return render_test::MakeSprite(path, at);
  }
  SoftFrame& frame() { return *RenderSystem::Current().softFrame(); }
  uint32_t background() {
    const Color& c = RenderSystem::Current().backgroundColor;
    return (uint32_t(c.R8()) << 16) | (uint32_t(c.G8()) << 8) | c.B8();
  }
  // The last frame's calls drawn whole into a fresh target.
  SoftTarget FullRedraw() {
    SoftTarget t(kW, kH);
    t.Clear(background());
    frame().list().Draw(t, t.all());
    return t;
  }
  // Pixels where two targets differ, and the first of them.
  static int Differences(const SoftTarget& a, const SoftTarget& b, std::string* first) {
    int n = 0;
    for (int i = 0; i < kW * kH; ++i) {
      if (a.pixels()[i] == b.pixels()[i]) continue;
      if (n++ == 0 && first) {
        char text[96];
        std::snprintf(text, sizeof text, "(%d, %d): %08x instead of %08x", i % kW, i / kW, a.pixels()[i],
                      b.pixels()[i]);
        *first = text;
      }
    }
    return n;
  }
};

TEST_F(SoftFrameTest, TurnedPictureHasBlendedEdgePixels) {
  auto* sr = Sprite(render_test::SquareSvg("opaque.svg", "#E8553D", 200));
  sr->transform().SetEulerAngles({0, 0, 30});
  Frames(1);
  RenderSystem& rs = RenderSystem::Current();
  Color bg = rs.backgroundColor, fill = Color::Hex(0xE8553D);
  // Along rows through the square, the first pixel that is not background is a mix
  // of both colours: neither fully on nor off.
  int rows = 0, blended = 0;
  for (int y = kH / 2 - 80; y <= kH / 2 + 80; y += 4) {
    for (int x = kW / 2 - 200; x < kW / 2; ++x) {
      Color c = rs.PixelAt(x, y);
      if (render_test::Near(c, bg, 0.01f)) continue;
      ++rows;
      if (!render_test::Near(c, fill, 0.03f)) ++blended;
      break;
    }
  }
  EXPECT_EQ(rows, 41);
  EXPECT_GE(blended, 37) << "of " << rows << " rows";
  // Inside, the picture's own colour.
  EXPECT_TRUE(render_test::Near(rs.PixelAt(kW / 2, kH / 2), fill, 0.01f));
}

TEST_F(SoftFrameTest, VectorAndPlainSpansDrawTheSamePixels) {
  auto* a = Sprite(render_test::WriteSvg("round.svg", 150, 120,
                                         "<ellipse cx='75' cy='60' rx='70' ry='55' fill='#F6C445' "
                                         "stroke='#2B2118' stroke-width='6' fill-opacity='0.7'/>"));
  a->transform().SetEulerAngles({0, 0, 17});
  a->transform().SetLocalScale({1.37f, 0.81f, 1});
  a->color = Color(0.9f, 0.5f, 0.7f, 0.8f);
  auto* b = Sprite(render_test::SquareSvg("plain.svg", "#3A7BD5", 90), {0.33f, 0.21f, 0});
  b->transform().SetEulerAngles({0, 180, 0});
  // Neither turned nor scaled, off the pixel grid; and a text.
  Sprite(render_test::SquareSvg("still.svg", "#6CC24A", 70), {-2.013f, 3.37f, 0})->color = Color(1, 1, 1, 0.6f);
  auto* text = Make("text");
  text->transform().SetPosition({1, -4, 0});
  auto* t = text->AddComponent<engine::WorldText>();
  t->text = "+25";
  t->outlineWidth = 3;
  t->color = Color::Hex(0xFFC83D);
  frame().SetChangedRegionsOnly(false);
  Frames(1);
  SoftTarget vector = FullRedraw();
  SoftTarget::SetVectorSpans(false);
  SoftTarget plain = FullRedraw();
  SoftTarget::SetVectorSpans(true);
  std::string first;
  EXPECT_EQ(Differences(vector, plain, &first), 0) << first;
  EXPECT_EQ(Differences(vector, frame().target(), &first), 0) << first;
}

// A scene that changes every frame in the ways a level does: pictures moving, turning,
// coming and going, changing tint and order, texts changing.
TEST_F(SoftFrameTest, FramesDrawnWhereTheyChangedMatchFullRedraws) {
  std::string square = render_test::SquareSvg("sq.svg", "#E8553D", 120);
  std::string round = render_test::WriteSvg("disc.svg", 100, 100,
                                            "<circle cx='50' cy='50' r='45' fill='#6CC24A' stroke='#2B2118' "
                                            "stroke-width='6'/>");
  auto* mover = Sprite(square, {-3, 4, 0});
  auto* turner = Sprite(round, {1, 1, 0});
  auto* blinker = Sprite(square, {2.5f, -3, 0});
  auto* tinted = Sprite(round, {-2, -5, 0});
  auto* still = Sprite(round, {3.5f, 7, 0});
  auto* textObject = Make("score");
  textObject->transform().SetPosition({-1, -7, 0});
  auto* worldText = textObject->AddComponent<engine::WorldText>();
  worldText->text = "0";
  worldText->outlineWidth = 3;
  auto* canvas = engine::ui::CreateCanvas("Canvas");
  auto* label = engine::ui::CreateText(canvas->transform(), "Label", "Lives 3", 44, Color::Hex(0x2B2118),
                                       {0, 800}, {380, 80});
  (void)still;
  int partial = 0;
  for (int i = 0; i < 48; ++i) {
    mover->transform().SetPosition({-3 + 0.037f * float(i), 4 - 0.021f * float(i), 0});
    turner->transform().SetEulerAngles({0, 0, 7.5f * float(i)});
    if (i % 5 == 0) blinker->gameObject().SetActive(!blinker->gameObject().activeSelf());
    tinted->color = Color(1, 1 - 0.02f * float(i % 10), 1, i % 7 == 0 ? 0.5f : 1.0f);
    if (i % 6 == 0) std::swap(mover->sortingOrder, turner->sortingOrder), turner->sortingOrder = i % 12;
    if (i % 4 == 0) worldText->text = std::to_string(i * 10);
    if (i % 9 == 0) label->text = "Lives " + std::to_string(3 - i / 9);
    if (i == 20) tinted->transform().SetPosition({-1.2f, 1.1f, 0});  // over the turning one
    Frames(1);
    if (frame().redrawnPixels() < int64_t(kW) * kH) ++partial;
    std::string first;
    ASSERT_EQ(Differences(frame().target(), FullRedraw(), &first), 0) << "frame " << i << ": " << first;
  }
  // Most frames took the changed-region path.
  EXPECT_GE(partial, 40);
  // A frame where nothing changed draws nothing.
  Frames(1);
  Frames(1);
  EXPECT_EQ(frame().redrawnPixels(), 0);
}

// What lies under an opaque picture is left out, without changing a pixel: the picture's
// soft edge, transparent margin and see-through ring still show what is below.
TEST_F(SoftFrameTest, OpaquePicturesHideWhatIsBelowWithoutChangingAPixel) {
  std::string small = render_test::SquareSvg("small.svg", "#E8553D", 40);
  for (int i = 0; i < 48; ++i) {
    auto* sr = Sprite(small, {-2.4f + 0.71f * float(i % 8), -2.3f + 0.83f * float(i / 8), 0});
    sr->transform().SetEulerAngles({0, 0, 11.0f * float(i)});
  }
  auto* top = Sprite(render_test::WriteSvg("lid.svg", 320, 320,
                                           "<circle cx='160' cy='160' r='120' fill='#3A7BD5'/>"
                                           "<circle cx='160' cy='160' r='140' fill='none' stroke='#FFFFFF' "
                                           "stroke-width='16' stroke-opacity='0.5'/>"),
                     {0.137f, 0.271f, 0});
  top->sortingOrder = 5;
  for (int i = 0; i < 6; ++i) {
    top->transform().SetEulerAngles({0, 0, 13.0f * float(i)});
    top->transform().SetPosition({0.137f + 0.23f * float(i), 0.271f - 0.17f * float(i), 0});
    Frames(1);
    EXPECT_GT(frame().coveredTiles(), 40) << "frame " << i;
    std::string first;
    ASSERT_EQ(Differences(frame().target(), FullRedraw(), &first), 0) << "frame " << i << ": " << first;
  }
}

// Many calls coming or going at one place of the list at once (more than the comparison
// looks ahead) redraw more than they must, but never leave a wrong pixel.
TEST_F(SoftFrameTest, ManyPicturesComingAndGoingAtOnceMatchFullRedraws) {
  std::string square = render_test::SquareSvg("sq.svg", "#E8553D", 60);
  std::string round = render_test::WriteSvg("dot.svg", 40, 40, "<circle cx='20' cy='20' r='18' fill='#6CC24A'/>");
  for (int i = 0; i < 30; ++i) Sprite(square, {-4.5f + 0.3f * float(i), 3.0f - 0.2f * float(i), 0})->sortingOrder = 2;
  std::vector<SpriteRenderer*> crowd;
  for (int i = 0; i < 90; ++i) {
    auto* sr = Sprite(round, {-4.7f + 0.11f * float(i), -1.0f + 0.05f * float(i % 13), 0});
    sr->sortingOrder = 1;  // all before the squares
    sr->gameObject().SetActive(false);
    crowd.push_back(sr);
  }
  Frames(2);
  for (int step = 0; step < 4; ++step) {
    for (auto* sr : crowd) sr->gameObject().SetActive(step % 2 == 0);
    Frames(1);
    std::string first;
    ASSERT_EQ(Differences(frame().target(), FullRedraw(), &first), 0) << "step " << step << ": " << first;
    EXPECT_LT(frame().redrawnPixels(), int64_t(kW) * kH) << "step " << step;
  }
}

TEST_F(SoftFrameTest, BackgroundChangeRedrawsTheWholeFrame) {
  Sprite(render_test::SquareSvg("sq.svg", "#E8553D", 120));
  Frames(2);
  RenderSystem::Current().backgroundColor = Color::Hex(0xE3F4FF);
  Frames(1);
  EXPECT_EQ(frame().redrawnPixels(), int64_t(kW) * kH);
  std::string first;
  EXPECT_EQ(Differences(frame().target(), FullRedraw(), &first), 0) << first;
}

}  // namespace
