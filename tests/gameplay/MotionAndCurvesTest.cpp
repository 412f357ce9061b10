// Decorations that spin, swing and stay upright; flying pieces along their curves.
#include <cmath>
#include <map>
#include <set>

#include "fixtures/TestSupport.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/catalogue/FoodPieceTemplate.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/MotionComponents.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

// Runs the motion components and the curve follower frame by frame, at 60 frames a second, and
// compares their transforms and fields with values worked out from speed and time. The motion
// cases build their objects directly, while the curve cases take a path of four control points and
// a carrier with a piece, which StartMove ties together. Tilts are compared by size through the
// quaternion, and by signed z angle where the direction matters.
float ZAngle(const Transform& t) { return t.eulerAngles().z; }

// The w of a unit quaternion is the cosine of half the turn, so w = 0.5 gives 120 degrees. The
// absolute value makes q and -q, which are the same rotation, give one answer from 0 to 180, and
// the cap at 1 keeps a rounding error from turning acos into NaN.
float AngleToUpright(const Quaternion& q) {
  return glm::degrees(2.0f * std::acos(std::min(1.0f, std::fabs(q.w))));
}

class MotionTest : public EngineTest {};

TEST_F(MotionTest, RotationTurnsByTwiceItsSpeedEveryFrame) {
  GameObject* go = Make("Deco");
  auto* r = go->AddComponent<Rotation>();
  r->speed = 5;
  // Toggling makes the draw happen again, now with speed 5.
  r->SetEnabled(false);
  r->SetEnabled(true);  // the angle is drawn when enabled
  ASSERT_FLOAT_EQ(std::fabs(r->_zAngle), 10.0f);
  Frames(3);
  EXPECT_NEAR(std::fabs(ZAngle(go->transform())), 30.0f, 0.01f);
  EXPECT_GT(ZAngle(go->transform()) * r->_zAngle, 0);  // in the drawn direction
}

TEST_F(MotionTest, RotatorReversesEveryOneAndAHalfToTwoAndAHalfSeconds) {
  GameObject* go = Make("Swing");
  go->transform().SetEulerAngles({0, 0, 40});
  auto* r = go->AddComponent<Rotator>();
  EXPECT_NEAR(AngleToUpright(go->transform().rotation()), 0.0f, 0.01f);  // reset when enabled
  float first = r->rotationSpeed;
  EXPECT_GE(std::fabs(first), 70.0f);
  EXPECT_LE(std::fabs(first), 149.0f);

  std::vector<float> reversals;  // times of the sign changes
  float t = 0, speed = first;
  for (int i = 0; i < 60 * 20; ++i) {
    Frames(1);
    t += 1.0f / 60;
    // The product of the old and new speed is negative only in a frame where the sign flipped, so
    // speed is updated after this check.
    if (r->rotationSpeed * speed < 0) reversals.push_back(t);
    speed = r->rotationSpeed;
    EXPECT_FLOAT_EQ(std::fabs(speed), std::fabs(first));
  }
  ASSERT_GE(reversals.size(), 7u);
  EXPECT_LT(reversals[0], 0.05f);  // no interval drawn yet: the first comes at once
  for (size_t i = 1; i < reversals.size(); ++i) {
    float gap = reversals[i] - reversals[i - 1];
    EXPECT_GE(gap, 1.5f - 1e-3f) << i;
    // A reversal shows only at the end of a frame, so the longest gap gets one and a half frames
    // of slack, 2.525 s in all.
    EXPECT_LE(gap, 2.5f + 1.5f / 60) << i;
  }
  // It swings: the turn stays within what one interval at its speed allows.
  EXPECT_LT(std::fabs(r->desiredRot), 2.5f * 150 + 1);
}

TEST_F(MotionTest, RotationFreezerKeepsAChildUprightUnderATurningParent) {
  GameObject* parent = Make("Plate");
  auto* spin = parent->AddComponent<Rotation>();
  spin->_zAngle = 6;
  GameObject* frozen = Make("Label", &parent->transform());
  GameObject* loose = Make("Crumb", &parent->transform());
  frozen->transform().SetEulerAngles({0, 0, 25});
  auto* freezer = frozen->AddComponent<RotationFreezer>();
  Frames(10);
  // iniRot still holds the 25 degrees from before the freezer was added, yet the label ends at 0:
  // the freezer holds it upright, not at its first tilt.
  EXPECT_NEAR(AngleToUpright(freezer->iniRot), 25.0f, 0.01f);
  EXPECT_NEAR(AngleToUpright(frozen->transform().rotation()), 0.0f, 0.01f);
  EXPECT_NEAR(AngleToUpright(loose->transform().rotation()), 60.0f, 0.1f);  // 10 frames of 6 degrees
}

// A straight curve along x through 0, 10, 20, 30: progress p sits near x = 30 p.
class CurveTest : public EngineTest {
 protected:
  PathCurved* MakePath(const std::string& name, Transform* parent = nullptr) {
    GameObject* go = Make(name, parent);
    auto* path = go->AddComponent<PathCurved>();
    for (int i = 0; i < 4; ++i) {
      GameObject* p = Make("P" + std::to_string(i), &go->transform());
      p->transform().SetPosition({10.0f * i, 2, 0});
      path->point.emplace_back(&p->transform());
    }
    return path;
  }
  CurvedMovePieace* MakeMover() {
    GameObject* go = Make("Flying");
    auto* mover = go->AddComponent<CurvedMovePieace>();
    GameObject* piece = Make("Piece", &go->transform());
    piece->SetTag("FoodPiece");
    mover->foodPiece = piece->AddComponent<FoodPiece>();
    return mover;
  }
  FoodPieceTemplate kind;
};

TEST_F(CurveTest, ThePathIsSampledOnceFromItsControlPoints) {
  PathCurved* path = MakePath("Curve");
  const CatmullRom& curve = path->CatmullRom();
  ASSERT_FALSE(curve.samples().empty());
  EXPECT_NEAR(curve.PositionAt(0).x, 0, 1e-4);
  // Asking past the end, at 2, gives the last control point.
  EXPECT_NEAR(curve.PositionAt(2).x, 30, 1e-4);
  path->point[3]->SetPosition({50, 2, 0});
  EXPECT_NEAR(path->CatmullRom().PositionAt(2).x, 30, 1e-4);  // kept from the first read
  path->Rebuild();
  EXPECT_NEAR(path->CatmullRom().PositionAt(2).x, 50, 1e-4);
}

TEST_F(CurveTest, StartMovePutsTheCarriedPieceAtTheStartOfTheCurve) {
  PathCurved* path = MakePath("Curve");
  CurvedMovePieace* mover = MakeMover();
  mover->transform().SetPosition({-7, -7, 0});
  mover->StartMove(kind, *path, 4, /*isBomb=*/true);
  EXPECT_TRUE(mover->moveAllow);
  EXPECT_FLOAT_EQ(mover->progressIndex, 0.01f);
  EXPECT_FLOAT_EQ(mover->speed, 4);
  // The carrier stands on the first control point itself, though progress 0.01 would already lie
  // near x = 0.3.
  EXPECT_NEAR(glm::length(mover->transform().position() - Vector3(0, 2, 0)), 0, 1e-4);
  EXPECT_EQ(mover->foodPiece->transform().localScale(), Vector3(3));
  EXPECT_TRUE(mover->foodPiece->gameObject().CompareTag("Bomb"));
  EXPECT_FALSE(mover->foodPiece->_allow);
}

TEST_F(CurveTest, AnUncutPieceSpeedsUpAlongTheCurveAndGoesPastNinetyFivePercent) {
  PathCurved* path = MakePath("Curve");
  CurvedMovePieace* mover = MakeMover();
  mover->StartMove(kind, *path, 12, false);
  Ref<GameObject> flying(&mover->gameObject());
  float lastProgress = 0;
  bool sawSteps = false;
  for (int i = 0; i < 60 * 30 && flying; ++i) {
    // Read before the frame runs, since the frame can destroy the mover. The speed check expects
    // 12.03 at progress 0.05 and 12.72 at 0.97, after 24 steps.
    float progress = mover->progressIndex;
    // Every 0.04 of the curve adds 0.03 to the speed.
    EXPECT_NEAR(mover->speed, 12 + (progress - 0.01f) / 0.04f * 0.03f, 1e-3) << progress;
    // A step starts from 0.95 at most, so 0.99 is the ceiling.
    EXPECT_FALSE(progress > 0.95f + 0.04f + 1e-4f);
    sawSteps = sawSteps || progress > 0.5f;
    lastProgress = progress;
    Frames(1);
  }
  EXPECT_TRUE(sawSteps);
  // The message is evaluated only on failure, when the carrier still exists.
  EXPECT_FALSE(flying) << "still flying at progress " << mover->progressIndex;
  EXPECT_GT(lastProgress, 0.95f);
}

TEST_F(CurveTest, ASlowPieceDoesNotStepBeforeItNearsItsTarget) {
  PathCurved* path = MakePath("Curve");
  CurvedMovePieace* mover = MakeMover();
  // The target at 0.04 lies 1.2 units on; at 0.1 units per second it takes seconds to get within 1.
  mover->StartMove(kind, *path, 0.1f, false);
  Frames(30);
  EXPECT_FLOAT_EQ(mover->progressIndex, 0.01f);
  EXPECT_FLOAT_EQ(mover->speed, 0.1f);
  EXPECT_NEAR(mover->transform().position().x, 0.05f, 0.01f);  // half a second at 0.1
}

TEST_F(CurveTest, GetRandomPathPicksEveryCurveOfTheManager) {
  GameObject* holder = Make("Curves");
  auto* manager = holder->AddComponent<CurvedManager>();
  std::set<PathCurved*> made;
  for (int i = 0; i < 3; ++i) made.insert(MakePath("Curve" + std::to_string(i), &holder->transform()));
  // A child without a PathCurved, which BuildPath must leave out of _paths.
  Make("NotACurve", &holder->transform());
  manager->BuildPath();
  ASSERT_EQ(manager->_paths.size(), 3u);
  EXPECT_EQ(CurvedManager::Instance(), manager);
  std::map<PathCurved*, int> picked;
  for (int i = 0; i < 300; ++i) picked[manager->GetRandomPath()]++;
  ASSERT_EQ(picked.size(), 3u);
  for (auto& [path, n] : picked) {
    EXPECT_TRUE(made.count(path));
    // With equal chances the standard deviation is about 8 around 100, so a count of 60 lies far
    // outside chance.
    EXPECT_GT(n, 60);  // about 100 each
  }
}

TEST_F(CurveTest, GetRandomPathWithoutCurvesIsLoggedAndGivesNone) {
  auto* manager = Make("Curves")->AddComponent<CurvedManager>();
  // The capture must exist before the call to catch its message; the manager has no children, so
  // there is no curve to pick.
  LogCapture log;
  EXPECT_EQ(manager->GetRandomPath(), nullptr);
  EXPECT_TRUE(log.Has("no curves"));
}

}  // namespace
