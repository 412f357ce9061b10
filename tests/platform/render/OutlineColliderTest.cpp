/*
 * Compares colliders traced from SVG pictures with the shapes those pictures draw. Traced builds a
 * sprite with an OutlineCollider and returns the polygon collider it produced; Area and Mismatch
 * then measure that collider's convex pieces against the known shape. The remaining tests cover
 * when tracing happens: at once if a picture is already set, by the end of the frame if it comes
 * or changes later, and not at all if there is nothing to trace.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "RenderTestSupport.h"
#include "fixtures/TestSupport.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/render/OutlineCollider.h"
#include "platform/render/SpriteRenderer.h"

using engine::OutlineCollider;
using engine::PolygonCollider2D;
using engine::SpriteRenderer;
using engine::Vector2;

namespace {

// Expects the corners counter-clockwise, so that inside points lie left of each edge. For the edge
// (0,0) to (1,0) and the point (0.5,-0.1) the cross product is -0.1, which is outside. The small
// tolerance keeps points on a shared edge from falling between two pieces. A piece without corners
// would contain every point.
bool InsideConvex(const std::vector<Vector2>& piece, Vector2 p) {
  for (size_t i = 0; i < piece.size(); ++i) {
    Vector2 a = piece[i], b = piece[(i + 1) % piece.size()];
    if ((b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x) < -1e-6f) return false;
  }
  return true;
}

class OutlineColliderTest : public testing_support::EngineTest {
 protected:
  PolygonCollider2D* Traced(const std::string& svg, Vector2 pivot = {0.5f, 0.5f}) {
    auto* go = Make("piece");
    auto* sr = go->AddComponent<SpriteRenderer>();
    sr->SetSprite(svg);
    sr->SetPivot(pivot);
    // Added last, because the outline is traced from the picture and pivot already set on the
    // object; callers use the result without running a frame.
    go->AddComponent<OutlineCollider>();
    return go->GetComponent<PolygonCollider2D>();
  }
  // Share of sample points where the collider and `inside` disagree, over a box of half-size `extent`.
  static float Mismatch(PolygonCollider2D* c, float extent, const std::function<bool(Vector2)>& inside) {
    std::vector<std::vector<Vector2>> pieces(size_t(c->pieceCount()));
    for (int i = 0; i < c->pieceCount(); ++i) c->GetWorldPiece(i, pieces[size_t(i)]);
    int wrong = 0, insideCount = 0;
    const int n = 120;
    for (int iy = 0; iy < n; ++iy) {
      for (int ix = 0; ix < n; ++ix) {
        // Samples sit at cell centres: with an extent of 1.2 the step is 0.02 and the first sample
        // is at -1.19.
        Vector2 p{-extent + 2 * extent * (float(ix) + 0.5f) / n, -extent + 2 * extent * (float(iy) + 0.5f) / n};
        bool want = inside(p);
        bool got = false;
        for (auto& piece : pieces) got = got || InsideConvex(piece, p);
        insideCount += want;
        wrong += want != got;
      }
    }
    // Divides by the samples inside the shape, not by all 14400, so empty space around a small
    // shape cannot hide errors. The max avoids dividing by zero when no sample is inside.
    return float(wrong) / float(std::max(1, insideCount));
  }
  // The areas are signed, so a clockwise piece would subtract from the sum, and overlapping pieces
  // would count twice.
  static float Area(PolygonCollider2D* c) {
    float a = 0;
    for (int i = 0; i < c->pieceCount(); ++i) a += engine::SignedArea(c->GetPiece(i));
    return a;
  }
};

TEST_F(OutlineColliderTest, CircleOutlineCoversTheCircle) {
  // A 200 px disc: radius 1 unit.
  auto* c = Traced(render_test::WriteSvg("disc.svg", 200, 200, "<circle cx='100' cy='100' r='100' fill='#E8553D'/>"));
  ASSERT_NE(c, nullptr);
  EXPECT_GT(c->pieceCount(), 0);
  EXPECT_NEAR(Area(c), float(M_PI), float(M_PI) * 0.03f);
  EXPECT_LT(Mismatch(c, 1.2f, [](Vector2 p) { return glm::length(p) <= 1.0f; }), 0.03f);
}

TEST_F(OutlineColliderTest, ConcaveOutlineCoversThePicture) {
  // An L of 300 × 300 px with the top-right 200 × 200 cut away; pivot at the bottom-left corner.
  auto svg = render_test::WriteSvg("ell.svg", 300, 300, "<path d='M0 0 H100 V200 H300 V300 H0 Z' fill='#6CC24A'/>");
  auto* c = Traced(svg, {0, 0});
  ASSERT_NE(c, nullptr);
  // At 100 pixels per unit the picture is 3 × 3 units less a 2 × 2 corner: 9 - 4 = 5.
  EXPECT_NEAR(Area(c), 5.0f, 5.0f * 0.03f);
  // SVG's y runs down and the world's runs up, so the missing corner is where both x and y exceed
  // 1.
  auto inL = [](Vector2 p) { return p.x >= 0 && p.y >= 0 && p.x <= 3 && p.y <= 3 && (p.x <= 1 || p.y <= 1); };
  // Sampled over the picture's box [0, 3]: shift the collider by moving its object.
  c->transform().SetPosition({-1.5f, -1.5f, 0});
  auto shifted = [&](Vector2 p) { return inL(p + Vector2(1.5f, 1.5f)); };
  EXPECT_LT(Mismatch(c, 1.7f, shifted), 0.03f);
}

TEST_F(OutlineColliderTest, RebuiltWhenThePictureChangesAndSeparatePartsStaySeparate) {
  auto disc = render_test::WriteSvg("disc.svg", 200, 200, "<circle cx='100' cy='100' r='100' fill='#E8553D'/>");
  auto two = render_test::WriteSvg("two.svg", 400, 100,
                                   "<rect width='100' height='100' fill='#000'/><rect x='300' width='100' height='100' fill='#000'/>");
  auto* c = Traced(disc);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->pathCount(), 1);
  // The same collider pointer is used after each change, so a rebuild has to refill the component
  // rather than replace it.
  c->GetComponent<SpriteRenderer>()->SetSprite(two);
  Frames(1);
  EXPECT_EQ(c->pathCount(), 2);
  EXPECT_NEAR(Area(c), 2.0f, 0.06f);
  // Twice the pixels per unit: half the size.
  c->GetComponent<SpriteRenderer>()->SetPixelsPerUnit(200);
  Frames(1);
  // Each square is now 0.5 units wide, so the two cover 2 × 0.25 = 0.5.
  EXPECT_NEAR(Area(c), 0.5f, 0.015f);
}

TEST_F(OutlineColliderTest, ASpriteAddedAfterTheColliderIsTracedAtTheEndOfTheFrame) {
  auto* go = Make("late");
  testing_support::LogCapture log;
  // There is no sprite to trace yet. That is not an error at this point, so no warning may be
  // logged if one arrives within the frame.
  auto* oc = go->AddComponent<OutlineCollider>();
  go->AddComponent<SpriteRenderer>()->SetSprite(
      render_test::WriteSvg("disc.svg", 200, 200, "<circle cx='100' cy='100' r='100' fill='#E8553D'/>"));
  EXPECT_EQ(oc->collider(), nullptr);
  Frames(1);
  ASSERT_NE(oc->collider(), nullptr);
  EXPECT_NEAR(Area(oc->collider()), float(M_PI), 0.1f);
  EXPECT_FALSE(log.Has("no SpriteRenderer"));
}

TEST_F(OutlineColliderTest, MissingOrEmptyPictureIsLoggedAndLeavesNoBrokenCollider) {
  auto empty = render_test::WriteSvg("empty.svg", 100, 100, "");
  // One file does not exist and the other is a valid SVG that draws nothing; both must fail the
  // same way. The log is captured anew for each, so one message cannot stand for both.
  for (const std::string& svg : {std::string("art/none/missing.svg"), empty}) {
    testing_support::LogCapture log;
    auto* go = Make("piece");
    go->AddComponent<SpriteRenderer>()->SetSprite(svg);
    auto* oc = go->AddComponent<OutlineCollider>();
    EXPECT_TRUE(log.Has("Cannot trace the outline")) << svg;
    EXPECT_FALSE(oc->Rebuild());
    Frames(2);
  }
}

}  // namespace
