// Polygons: concave outlines split into convex pieces, bad ones refused.
#include <cmath>
#include <limits>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

using Poly = std::vector<Vector2>;

// Gives 2 * points corners counter-clockwise, starting at (outer, 0) and alternating between the
// two radii. Star(5, 2, 0.8) has ten corners 36 degrees apart, and each inner one is an inward
// corner.
Poly Star(int points, float outer, float inner) {
  Poly p;
  for (int i = 0; i < 2 * points; ++i) {
    float a = float(M_PI) * float(i) / float(points);
    float r = i % 2 == 0 ? outer : inner;
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Corners run counter-clockwise from the lower right. Neighbouring teeth both push the corner they
// share, and the first tooth repeats (2 * teeth, 1), so the outline contains repeated corners on
// purpose or not, and the splitter has to merge them. Comb(6) pushes 27 corners, of which 21 are
// distinct.
Poly Comb(int teeth) {
  // A base 0..2 teeth wide with teeth pointing up.
  Poly p{{float(2 * teeth), 0}, {float(2 * teeth), 1}};
  for (int i = teeth - 1; i >= 0; --i) {
    float x = float(2 * i);
    p.push_back({x + 2, 1});
    p.push_back({x + 1.5f, 3});
    p.push_back({x + 0.5f, 3});
    p.push_back({x, 1});
  }
  p.push_back({0, 0});
  return p;
}

// Corners run counter-clockwise from (r, 0), and the first is not repeated at the end. Circle(24,
// 1) has a corner every 15 degrees.
Poly Circle(int n, float r) {
  Poly p;
  for (int i = 0; i < n; ++i) {
    float a = 2 * float(M_PI) * float(i) / float(n);
    p.push_back({r * std::cos(a), r * std::sin(a)});
  }
  return p;
}

// Interiors of two convex counter-clockwise polygons overlap unless an edge separates them.
bool InteriorsOverlap(const Poly& a, const Poly& b) {
  // Both polygons have to offer their edges, since the separating edge may belong to either one.
  for (const Poly* p : {&a, &b}) {
    const Poly& q = *p;
    for (size_t i = 0; i < q.size(); ++i) {
      Vector2 e = q[(i + 1) % q.size()] - q[i];
      Vector2 n(e.y, -e.x);  // outward for counter-clockwise corners
      float maxSelf = -1e30f, minOther = 1e30f;
      for (const Vector2& v : q) maxSelf = std::max(maxSelf, glm::dot(n, v - q[i]));
      const Poly& o = p == &a ? b : a;
      for (const Vector2& v : o) minOther = std::min(minOther, glm::dot(n, v - q[i]));
      // The other polygon lies wholly beyond this edge, so the two are apart. n is not of unit
      // length, hence the tolerance scaled by it. Pieces that share an edge count as apart: for
      // unit squares meeting at x = 1, the smallest value over that edge is 0.
      if (minOther >= -1e-4f * glm::length(n)) return false;
    }
  }
  return true;
}

// Even-odd test: counts the edges crossed by a ray from p towards +x, so it works for concave
// outlines and either winding. An empty polygon gives false, because the loop body never runs.
bool Inside(const Poly& poly, Vector2 p) {
  bool in = false;
  for (size_t i = 0, j = poly.size() - 1; i < poly.size(); j = i++) {
    // The strict comparison on one side makes a corner at the ray's height count for one of its
    // two edges when the outline passes through. It also skips level edges, which would divide by
    // zero below.
    if ((poly[i].y > p.y) != (poly[j].y > p.y) &&
        p.x < (poly[j].x - poly[i].x) * (p.y - poly[i].y) / (poly[j].y - poly[i].y) + poly[i].x)
      in = !in;
  }
  return in;
}

TEST(PolygonDecompositionTest, ConcavePolygonsBecomeDisjointConvexPiecesCoveringTheSameArea) {
  struct Case {
    const char* name;
    Poly polygon;
    size_t minPieces;
  };
  // Clockwise, so its signed area is -3. Its pieces must still come out counter-clockwise.
  Poly clockwiseL{{0, 0}, {0, 2}, {1, 2}, {1, 1}, {2, 1}, {2, 0}};
  // minPieces is a lower bound and leaves the splitter free to cut more. The U has inward corners
  // at (2, 1) and (1, 1), each needing its own cut, so it takes at least three pieces.
  const Case cases[] = {
      {"an L, clockwise", clockwiseL, 2},
      {"a U", {{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}, 3},
      {"a five-pointed star", Star(5, 2, 0.8f), 2},
      {"a comb of six teeth", Comb(6), 7},
      {"a 24-gon (convex, too many corners for one piece)", Circle(24, 1), 4},
      {"a square with a straight-through corner and a repeated one", {{0, 0}, {1, 0}, {2, 0}, {2, 2}, {2, 2}, {0, 2}}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ConvexPiece> pieces;
    std::string error;
    ASSERT_TRUE(DecomposePolygon(c.polygon, pieces, error)) << error;
    EXPECT_GE(pieces.size(), c.minPieces);
    float total = 0;
    for (size_t i = 0; i < pieces.size(); ++i) {
      const ConvexPiece& p = pieces[i];
      EXPECT_LE(p.size(), size_t(kMaxPieceCorners));
      EXPECT_TRUE(IsValidConvexPiece(p));
      // Signed on purpose: a clockwise piece would lower the total and fail the area check after
      // the loop.
      total += SignedArea(p);
      Vector2 centroid(0);
      for (const Vector2& v : p) centroid += v / float(p.size());
      // The mean of a convex piece's corners lies inside the piece, so finding it outside the
      // outline means that the piece covers a gap.
      EXPECT_TRUE(Inside(c.polygon, centroid));
      // Starting at i + 1 compares each pair once. Pieces without overlap whose areas add up to
      // the outline's leave no room for a double or lost region.
      for (size_t j = i + 1; j < pieces.size(); ++j) EXPECT_FALSE(InteriorsOverlap(p, pieces[j])) << i << " " << j;
    }
    EXPECT_NEAR(total, std::fabs(SignedArea(c.polygon)), 1e-3f);
  }
}

TEST(PolygonDecompositionTest, DegeneratePolygonsAreRefusedWithAReason) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  struct Case {
    const char* name;
    Poly polygon;
    const char* reason;
  };
  // Cleaning comes before counting, so merged or straight-through corners can leave fewer than
  // three. The bow tie's edges cross at (2/3, 2/3). In the folded figure, the two edges at (1, -1)
  // cut the base at x = 4/3 and x = 2/3.
  const Case cases[] = {
      {"empty", {}, "fewer than 3"},
      {"two corners", {{0, 0}, {1, 1}}, "fewer than 3"},
      {"one corner three times", {{1, 1}, {1, 1}, {1, 1}}, "fewer than 3"},
      {"corners on one line", {{0, 0}, {1, 1}, {2, 2}, {3, 3}}, "fewer than 3"},
      {"corners closer than the weld distance", {{0, 0}, {0.001f, 0}, {0, 0.001f}}, "fewer than 3"},
      {"a sliver with no area", {{0, 0}, {1, 0}, {1, 0.000001f}, {0, 0.000002f}}, "fewer than 3"},
      {"a bow tie", {{0, 0}, {2, 2}, {2, 0}, {0, 1}}, "cross"},
      {"a figure that folds over itself", {{0, 0}, {2, 0}, {2, 2}, {1, -1}, {0, 2}}, "cross"},
      {"a corner that is not a number", {{0, 0}, {1, 0}, {nan, 1}}, "not a finite number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<ConvexPiece> pieces;
    std::string error;
    EXPECT_FALSE(DecomposePolygon(c.polygon, pieces, error));
    EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    // A refusal must not hand back pieces from a split that was only partly done.
    EXPECT_TRUE(pieces.empty());
  }
}

class PolygonColliderTest : public PhysicsTest {};

TEST_F(PolygonColliderTest, ABadPathIsRefusedWithALoggedErrorAndTheOldShapeStays) {
  GameObject* o = Make("Piece");
  auto* poly = o->AddComponent<PolygonCollider2D>();
  ASSERT_TRUE(poly->SetPoints(Poly{{-1, -1}, {1, -1}, {1, 1}, {-1, 1}}));
  testing_support::LogCapture logs;
  for (const Poly& bad : {Poly{{0, 0}, {1, 1}, {1, 0}, {0, 1}}, Poly{{0, 0}, {1, 0}}, Poly{{2, 2}, {2, 2}, {2, 2}}}) {
    EXPECT_FALSE(poly->SetPoints(bad));
    EXPECT_FALSE(poly->SetPath(0, bad));
  }
  // Three bad paths, each tried through SetPoints and SetPath, give six errors.
  EXPECT_EQ(logs.Count(LogLevel::Error, "PolygonCollider2D on 'Piece'"), 6);
  EXPECT_EQ(poly->pieceCount(), 1);
  EXPECT_EQ(poly->GetPath(0).size(), 4u);
  Frames(3);
  // The square reaches to 1 on each side, so these two points tell the old shape from a lost or
  // altered one.
  EXPECT_TRUE(poly->OverlapPoint({0.9f, 0.9f}));
  EXPECT_FALSE(poly->OverlapPoint({1.1f, 0}));
}

TEST_F(PolygonColliderTest, AConcavePathCollidesAsItsOutlineAndItsWorldCornersNeedNoStep) {
  GameObject* holder = MakeAt("Holder", {1, 2});
  holder->transform().SetEulerAngles({0, 0, 90});
  holder->transform().SetLocalScale({2, 2, 1});
  GameObject* o = Make("Piece", &holder->transform());
  auto* poly = o->AddComponent<PolygonCollider2D>();
  Poly u{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}};
  ASSERT_TRUE(poly->SetPath(0, u));
  EXPECT_GE(poly->pieceCount(), 3);

  // Local (x, y) -> world (1 - 2y, 2 + 2x), read straight from the transform.
  std::vector<Vector2> corners = poly->GetWorldPath(0);
  ASSERT_EQ(corners.size(), u.size());
  for (size_t i = 0; i < u.size(); ++i) {
    // Scale first, then rotation, then position: (x, y) becomes (2x, 2y), then (-2y, 2x), then (1
    // - 2y, 2 + 2x). The corner (3, 0) lands on (1, 8).
    EXPECT_NEAR(corners[i].x, 1 - 2 * u[i].y, 1e-4f);
    EXPECT_NEAR(corners[i].y, 2 + 2 * u[i].x, 1e-4f);
  }
  // The physics shape agrees: inside a leg of the U, not in its gap.
  auto world = [](Vector2 local) { return Vector2(1 - 2 * local.y, 2 + 2 * local.x); };
  // No step has run yet, so the query itself has to see the new shape and the holder's placement.
  EXPECT_TRUE(poly->OverlapPoint(world({0.5f, 2.5f})));
  EXPECT_TRUE(poly->OverlapPoint(world({2.5f, 2.5f})));
  EXPECT_TRUE(poly->OverlapPoint(world({1.5f, 0.5f})));
  EXPECT_FALSE(poly->OverlapPoint(world({1.5f, 2.0f})));
  // A second path adds to the shape.
  ASSERT_TRUE(poly->SetPath(1, Poly{{5, 5}, {6, 5}, {6, 6}}));
  EXPECT_EQ(poly->pathCount(), 2);
  // Setting the path at index 1, just past the last one, appended it. The query sees it without a
  // step: (5.7, 5.2) lies inside the new triangle.
  EXPECT_TRUE(poly->OverlapPoint(world({5.7f, 5.2f})));
}

TEST_F(PolygonColliderTest, AShapeTooSmallAtItsScaleIsLeftOutWithAnError) {
  testing_support::LogCapture logs;
  GameObject* o = Make("Crumb");
  o->transform().SetLocalScale({0.001f, 0.001f, 1});
  auto* box = Box(o, {1, 1});
  Body(o);
  Frames(5);
  EXPECT_FALSE(box->OverlapPoint({0, 0}));
  // Five frames, one error: the shape is reported once and not again on every frame.
  EXPECT_EQ(logs.Count(LogLevel::Error, "too small or degenerate"), 1);
  // A refused shape is not lost. Once the scale is usable, the collider comes back with the next
  // step.
  o->transform().SetLocalScale({1, 1, 1});
  StepOnce();
  EXPECT_TRUE(box->OverlapPoint({0, 0}));

  // Scaled to nothing, as a pop-in animation starts, is not an error.
  GameObject* popping = Make("Popping");
  popping->transform().SetLocalScale({0, 0, 1});
  auto* pop = Box(popping, {1, 1});
  StepOnce();
  EXPECT_FALSE(pop->OverlapPoint({0, 0}));
  popping->transform().SetLocalScale({1, 1, 1});
  StepOnce();
  EXPECT_TRUE(pop->OverlapPoint({0, 0}));
  // Still the one error from the crumb, so the zero scale added none.
  EXPECT_EQ(logs.Count(LogLevel::Error, "too small or degenerate"), 1);
}

}  // namespace
