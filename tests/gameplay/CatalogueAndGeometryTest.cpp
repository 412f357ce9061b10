// Weapon overlap geometry, the challenge catalogues and their stored places.
#include "fixtures/GameFixture.h"
#include "gameplay/catalogue/Challenges.h"
#include "gameplay/weapons/ConvexPolygon2D.h"
#include "platform/storage/StoredSettings.h"

using testing_support::GameTest;

namespace {

ConvexPolygon2D Square(float x, float y, float size) {
  return ConvexPolygon2D({{x, y}, {x + size, y}, {x + size, y + size}, {x, y + size}});
}

TEST(GeometryHelperTest, OverlapOfConvexPolygons) {
  GeometryHelper g;
  struct Case {
    ConvexPolygon2D a, b;
    float area;
  } cases[] = {
      {Square(0, 0, 2), Square(0, 0, 2), 4},      // identical: the square itself
      {Square(0, 0, 2), Square(5, 5, 1), 0},      // disjoint: empty
      {Square(0, 0, 2), Square(1, 0, 2), 2},      // half over
      {Square(0, 0, 4), Square(1, 1, 1), 1},      // one inside the other
  };
  for (auto& c : cases) {
    ConvexPolygon2D overlap = g.GetIntersectionOfPolygons(c.a, c.b);
    EXPECT_NEAR(overlap.SignedPolygonArea(), c.area, 1e-4f);
  }
  EXPECT_FLOAT_EQ(ConvexPolygon2D().SignedPolygonArea(), 0.0f);
  // The corners come out in order round the middle, so the area is a true one.
  ConvexPolygon2D tilted({{0, -1}, {1, 0}, {0, 1}, {-1, 0}});
  EXPECT_NEAR(g.GetIntersectionOfPolygons(tilted, Square(-1, -1, 2)).SignedPolygonArea(), 2.0f, 1e-4f);
}

class ChallengeTest : public GameTest {};

TEST_F(ChallengeTest, AFreshInstallPlaysTheFirstAndWinningMovesOnUpToTheLast) {
  TimeLevelData time;
  time._timeChallangeItemDatas.resize(3);
  for (int i = 0; i < 3; ++i) time._timeChallangeItemDatas[size_t(i)]._levelId = i;
  EXPECT_EQ(time.GetCurrent()._levelId, 0);
  time.PassLevel();
  time.PassLevel();
  EXPECT_EQ(time.GetCurrent()._levelId, 2);
  time.PassLevel();  // after the last the last stays current
  EXPECT_EQ(time.GetCurrent()._levelId, 2);
  EXPECT_EQ(engine::StoredSettings::GetInt("TimeChallange"), 2);

  BossChallange boss;
  boss._bossChallangeItemData.resize(1);
  EXPECT_EQ(&boss.GetCurrent(), &boss._bossChallangeItemData[0]);
  engine::StoredSettings::SetInt("BossChallange", 4);
  EXPECT_THROW(boss.GetCurrent(), std::out_of_range);
}

}  // namespace
