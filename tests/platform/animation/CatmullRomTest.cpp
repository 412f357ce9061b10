/*
 * Checks a curve that is sampled once when built and then looked up by progress from 0 to 1. The
 * tests cover the number of samples, the control points the curve must pass through, the rounding
 * of the lookup, and inputs too small to form a curve.
 */
#include <gtest/gtest.h>

#include "platform/animation/CatmullRom.h"

using engine::CatmullRom;

namespace {

// Mirrored about x = 2, which gives the middle segment a midpoint known in advance.
const std::vector<glm::vec3> kPoints = {{0, 0, 0}, {1, 2, 0}, {3, 2, 0}, {4, 0, 0}};

void ExpectNear(const glm::vec3& a, const glm::vec3& b) {
  EXPECT_NEAR(a.x, b.x, 1e-5);
  EXPECT_NEAR(a.y, b.y, 1e-5);
  EXPECT_NEAR(a.z, b.z, 1e-5);
}

TEST(CatmullRomTest, SampleCountAndEndPoints) {
  for (int resolution : {2, 5, 20}) {
    CatmullRom curve(kPoints, resolution);
    ASSERT_EQ(curve.samples().size(), size_t(3 * resolution));  // 3 segments
    ExpectNear(curve.samples().front(), kPoints.front());
    ExpectNear(curve.samples().back(), kPoints.back());
  }
}

TEST(CatmullRomTest, PassesThroughEveryControlPoint) {
  CatmullRom curve(kPoints, 10);
  for (size_t segment = 0; segment < 3; ++segment) {
    ExpectNear(curve.samples()[segment * 10], kPoints[segment]);
    // A segment's samples include both of its ends, so a shared control point is stored twice:
    // samples 9 and 10 are the same point.
    ExpectNear(curve.samples()[segment * 10 + 9], kPoints[segment + 1]);
  }
  // The middle of the symmetric middle segment is on its axis of symmetry, above the points.
  glm::vec3 mid = CatmullRom::Point(kPoints[0], kPoints[1], kPoints[2], kPoints[3], 0.5f);
  EXPECT_NEAR(mid.x, 2.0f, 1e-5);
  EXPECT_GT(mid.y, 2.0f);
}

TEST(CatmullRomTest, ProgressLookup) {
  CatmullRom curve(kPoints, 20);  // 60 samples
  const auto& s = curve.samples();
  // The index is the progress times 59, rounded down: 0.5 gives 29.5 and so 29, and 0.999 gives
  // 58.9 and so 58. Progress outside 0 to 1 is clamped to the ends.
  struct Case {
    float p;
    size_t index;
  } cases[] = {{-1.0f, 0}, {0.0f, 0}, {0.5f, 29}, {1.0f, 59}, {1.5f, 59}, {0.999f, 58}};
  for (const Case& c : cases) {
    glm::vec3 got = curve.PositionAt(c.p);
    EXPECT_EQ(got, s[c.index]) << "p=" << c.p;
  }
}

TEST(CatmullRomTest, FewPointsAndLowResolution) {
  EXPECT_TRUE(CatmullRom({}, 20).samples().empty());
  EXPECT_EQ(CatmullRom({}, 20).PositionAt(0.5f), glm::vec3(0));
  CatmullRom one({{2, 3, 0}}, 20);
  ASSERT_EQ(one.samples().size(), 1u);
  EXPECT_EQ(one.PositionAt(0.7f), glm::vec3(2, 3, 0));
  // A straight two-point curve stays on its line; resolution 0 is taken as 2.
  CatmullRom line({{0, 0, 0}, {2, 0, 0}}, 5);
  for (auto& p : line.samples()) EXPECT_NEAR(p.y, 0.0f, 1e-6);
  // Three segments with two samples each make 6.
  EXPECT_EQ(CatmullRom(kPoints, 0).samples().size(), 6u);
}

}  // namespace
