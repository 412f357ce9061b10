/*
 * Draws a few plain SVG sprites per case and checks single pixels of the finished frame. Sprite()
 * puts a picture into the scene, the case changes its renderer, transform or camera, and At() runs
 * one frame before it reads, so a change shows in the next reading. Offsets from the centre pixel
 * are world distances at 100 design pixels per unit, and world y points up while pixel y points
 * down. Some cases also check the texture cache's counters, the log or a captured file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "RenderTestSupport.h"
#include "fixtures/TestSupport.h"
#include "platform/render/Camera.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteCache.h"
#include "platform/render/SpriteRenderer.h"

using engine::Color;
using engine::RenderSystem;
using engine::SpriteRenderer;
using render_test::Near;

namespace {

// A sprite at the world origin has its pivot on this pixel while no camera moves the view.
constexpr int kCx = RenderSystem::kDesignWidth / 2;
constexpr int kCy = RenderSystem::kDesignHeight / 2;

class SpriteRenderTest : public testing_support::EngineTest {
 protected:
  SpriteRenderer* Sprite(const std::string& path, engine::Vector3 at = {0, 0, 0}) {
    return render_test::MakeSprite(path, at);
  }
  // Each call costs a frame, so two readings come from two frames. A case that counts work per
  // frame reads PixelAt directly instead.
  Color At(int x, int y) {
    Frames(1);
    return RenderSystem::Current().PixelAt(x, y);
  }
  Color background() { return RenderSystem::Current().backgroundColor; }
};

TEST_F(SpriteRenderTest, CentrePixelHasTheSpriteColour) {
  Sprite(render_test::SquareSvg("red.svg", "#E8553D"));
  EXPECT_TRUE(Near(At(kCx, kCy), Color::Hex(0xE8553D)));
  // 100 px picture at 100 px per unit: one unit = 100 design pixels wide; outside it is background.
  EXPECT_TRUE(Near(At(kCx + 45, kCy), Color::Hex(0xE8553D)));
  // The square's edge lies 50 pixels from the centre: 45 is inside and 56 outside, both clear of
  // any blended edge pixel.
  EXPECT_TRUE(Near(At(kCx + 56, kCy), background()));
}

TEST_F(SpriteRenderTest, TintMultipliesAndTransparentTintHides) {
  // White makes the product easy to read: (1, 1, 1) times the tint is the tint itself.
  auto* sr = Sprite(render_test::SquareSvg("white.svg", "#FFFFFF"));
  sr->color = Color(0, 1, 0, 1);
  EXPECT_TRUE(Near(At(kCx, kCy), Color(0, 1, 0)));
  sr->color = Color(1, 1, 1, 0);
  EXPECT_TRUE(Near(At(kCx, kCy), background()));
  sr->color = Color(1, 1, 1, 1);
  // The tint is opaque white again by now, so only the disabled renderer can account for the
  // background showing.
  sr->SetEnabled(false);
  EXPECT_TRUE(Near(At(kCx, kCy), background()));
  sr->SetEnabled(true);
  EXPECT_TRUE(Near(At(kCx, kCy), Color::White()));
}

TEST_F(SpriteRenderTest, SortingOrderDecidesWhichOverlappingSpriteShows) {
  auto* red = Sprite(render_test::SquareSvg("red.svg", "#FF0000"));
  auto* blue = Sprite(render_test::SquareSvg("blue.svg", "#0000FF"));
  struct Case { int red, blue; Color expected; };
  // The higher order is drawn later and covers the other. The pair -2 and -4 shows that negative
  // orders compare the same way, not by size alone.
  for (const Case& c : {Case{5, 1, Color(1, 0, 0)}, Case{0, 3, Color(0, 0, 1)}, Case{-2, -4, Color(1, 0, 0)}}) {
    red->sortingOrder = c.red;
    blue->sortingOrder = c.blue;
    EXPECT_TRUE(Near(At(kCx, kCy), c.expected)) << c.red << " vs " << c.blue;
  }
  // Same order: the farther one (larger z) is drawn first.
  red->sortingOrder = blue->sortingOrder = 0;
  // Blue goes back to z 5 while red stays at 0, so blue is drawn first and red covers it.
  blue->transform().SetPosition({0, 0, 5});
  EXPECT_TRUE(Near(At(kCx, kCy), Color(1, 0, 0)));
}

TEST_F(SpriteRenderTest, PivotScaleRotationAndFlipPlaceThePicture) {
  // Left half red, right half blue.
  auto path = render_test::WriteSvg("halves.svg", 200, 100,
                                    "<rect width='100' height='100' fill='#FF0000'/>"
                                    "<rect x='100' width='100' height='100' fill='#0000FF'/>");
  // The picture is 2 × 1 units around its centre, so 50 pixels left and right of it are the
  // middles of the two halves.
  auto* sr = Sprite(path);
  EXPECT_TRUE(Near(At(kCx - 50, kCy), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(kCx + 50, kCy), Color(0, 0, 1)));
  sr->flipX = true;
  EXPECT_TRUE(Near(At(kCx - 50, kCy), Color(0, 0, 1)));
  sr->flipX = false;
  // A quarter turn counter-clockwise: the red half goes below.
  sr->transform().SetEulerAngles({0, 0, 90});
  // The red half pointed to -x and now points to -y, which is a larger pixel row.
  EXPECT_TRUE(Near(At(kCx, kCy + 50), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(kCx, kCy - 50), Color(0, 0, 1)));
  // A half turn about y mirrors it.
  sr->transform().SetEulerAngles({0, 180, 0});
  // The picture is now seen from behind, so it must be drawn whichever way it faces.
  EXPECT_TRUE(Near(At(kCx - 50, kCy), Color(0, 0, 1)));
  // Pivot at the bottom-left corner, doubled: the picture spans 4 × 2 units up and right.
  sr->transform().SetEulerAngles({0, 0, 0});
  sr->SetPivot({0, 0});
  sr->transform().SetLocalScale({2, 2, 1});
  // The picture covers 400 × 200 pixels from the pivot: red from 0 to 200, blue from 200 to 400.
  // The readings at 100 and 300 are the middles of the halves, and the one at -10 is just left of
  // the pivot.
  EXPECT_TRUE(Near(At(kCx + 100, kCy - 100), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(kCx + 300, kCy - 100), Color(0, 0, 1)));
  EXPECT_TRUE(Near(At(kCx - 10, kCy - 100), background()));
  // A zero scale draws nothing (and nothing breaks).
  sr->transform().SetLocalScale({0, 0, 0});
  // This same point was red at scale 2.
  EXPECT_TRUE(Near(At(kCx + 100, kCy - 100), background()));
}

TEST_F(SpriteRenderTest, MissingOrBrokenPictureLogsAndDrawsAPlaceholder) {
  // The file exists but its element is never closed, so the parse fails and not the opening.
  auto broken = render_test::WriteSvg("broken.svg", 10, 10, "<rect");
  for (const std::string& path : {std::string("art/no/such/picture.svg"), broken, std::string("../outside.svg")}) {
    // A new capture for each path keeps the count of one error per picture.
    testing_support::LogCapture log;
    auto* sr = Sprite(path);
    Color c = At(kCx - 40, kCy - 40);
    EXPECT_FALSE(sr->loaded()) << path;
    EXPECT_TRUE(log.Count(engine::LogLevel::Error, "Cannot load the picture") == 1) << path;
    EXPECT_FALSE(Near(c, background())) << "the placeholder shows for " << path;
    // Removed at once, or this placeholder could be what the next path's pixel shows.
    engine().DestroyImmediate(&sr->gameObject());
  }
}

TEST_F(SpriteRenderTest, AnimatedScalesReuseAFewTextures) {
  auto* sr = Sprite(render_test::SquareSvg("pulse.svg", "#F6C445"));
  auto& cache = RenderSystem::Current().sprites();
  // Reset after the sprite is made, so the counters hold only the 300 frames below, with one
  // lookup each.
  cache.ResetStats();
  for (int i = 0; i < 300; ++i) {
    float s = 1.0f + 0.3f * std::sin(float(i) * 0.1f);
    sr->transform().SetLocalScale({s, s, 1});
    Frames(1);
  }
  // In quarter octaves, 4 × log2 of 0.7 is about -2.1 and of 1.3 about 1.5. That range touches
  // five whole steps, whichever way the scale is rounded.
  EXPECT_EQ(cache.stats().lookups, 300);
  // 0.7 to 1.3 spans five quarter-octave buckets.
  EXPECT_LE(cache.stats().rasterisations, 5);
  EXPECT_TRUE(Near(RenderSystem::Current().PixelAt(kCx, kCy), Color::Hex(0xF6C445)));
}

TEST_F(SpriteRenderTest, CameraMovesTheView) {
  auto* cam = Make("Main Camera")->AddComponent<engine::Camera>();
  cam->gameObject().SetTag("MainCamera");
  // Camera and sprite share x 2 and y 1, so the sprite lands on the centre pixel only if the view
  // follows the camera.
  cam->transform().SetPosition({2, 1, -10});
  Sprite(render_test::SquareSvg("red.svg", "#FF0000"), {2, 1, 0});
  EXPECT_TRUE(Near(At(kCx, kCy), Color(1, 0, 0)));
  // Zooming out halves the drawn size.
  cam->orthographicSize = 19.2f;
  // The square is now 50 pixels wide with its edge 25 from the centre, so 20 is inside and 30
  // outside.
  EXPECT_TRUE(Near(At(kCx + 20, kCy), Color(1, 0, 0)));
  EXPECT_TRUE(Near(At(kCx + 30, kCy), background()));
}

TEST_F(SpriteRenderTest, CaptureWritesAPng) {
  Sprite(render_test::SquareSvg("red.svg", "#FF0000"));
  auto path = (render_test::TempFolder() / "shot.png").string();
  // A file left by an earlier run would otherwise satisfy the checks below.
  std::filesystem::remove(path);
  bool reported = false;
  // The request is only noted here; the next frame carries it out and calls back before Frames
  // returns.
  RenderSystem::Current().CaptureNextFrame(path, [&](bool ok) { reported = ok; });
  Frames(1);
  EXPECT_TRUE(reported);
  std::ifstream in(path, std::ios::binary);
  char sig[8] = {};
  in.read(sig, 8);
  // A PNG begins with one non-text byte and then these three letters.
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(path), 1000u);

  testing_support::LogCapture log;
  RenderSystem::Current().CaptureNextFrame("/no/such/folder/shot.png");
  Frames(1);
  EXPECT_TRUE(log.Has("Cannot save the frame"));
}

}  // namespace
