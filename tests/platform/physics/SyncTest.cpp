// Transforms and bodies in step both ways.
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

// Moves transforms by hand, reparents, rescales and deactivates objects, then compares the body,
// the collider and the transform after a step. Writes to a transform must reach the body, and
// simulated motion must come back to the transform without undoing what was written. A collider
// belongs to the nearest enabled body at or above it in the cases here, and that link is expected
// to change at once, while shapes are checked after a step.
class SyncTest : public PhysicsTest {};

void ExpectNear(Vector2 a, Vector2 b, float tolerance = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, tolerance);
  EXPECT_NEAR(a.y, b.y, tolerance);
}

TEST_F(SyncTest, AKinematicChildOfATurningParentStaysWhereTheTransformSays) {
  GameObject* holder = MakeAt("Holder", {0, 2});
  GameObject* child = MakeAt("Child", {1.5f, 2}, &holder->transform());
  Rigidbody2D* rb = Body(child, RigidbodyType2D::Kinematic);
  auto* box = Box(child, {0.6f, 0.4f});
  for (int i = 0; i < 12; ++i) {
    // Five degrees per step, 60 over the loop. The child's world position changes each time, while
    // its local one must stay at (1.5, 0).
    holder->transform().Rotate({0, 0, 250 * 0.02f});
    StepOnce();
    Vector3 p = child->transform().position();
    ExpectNear(Vector2(child->transform().localPosition()), {1.5f, 0});
    ExpectNear(rb->position(), Vector2(p));
    // remainder() brings the difference into -180..180, so angles that differ by a full turn, such
    // as 359 and -1, compare as equal.
    EXPECT_NEAR(std::remainder(rb->rotation() - holder->transform().eulerAngles().z, 360.0f), 0.0f, 1e-2f);
    EXPECT_TRUE(box->OverlapPoint(Vector2(p)));
  }
}

TEST_F(SyncTest, ASleepingBodyMovedByHandStaysWhereTheTransformSaysAndSleeps) {
  Physics2D::SetGravity({0, -9.81f});
  GameObject* bit = MakeAt("Bit", {0, 0});
  Rigidbody2D* rb = Body(bit);
  bit->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
  // Gives the body a falling speed first, so there is motion that sleep has to hold back.
  Steps(3);
  EXPECT_LT(bit->transform().position().y, 0.0f);  // falling
  rb->Sleep();
  Vector3 at = bit->transform().position();
  for (int i = 0; i < 30; ++i) {
    at += Vector3(0.05f, 0.02f, 0);
    bit->transform().SetPosition(at);
    bit->transform().Rotate({0, 0, 7});
    // A frame is shorter than a step, so some of these frames run no step. The transform must keep
    // the written position on both kinds.
    Frames(1);
    ExpectNear(Vector2(bit->transform().position()), Vector2(at));
  }
  // Ensures a step has run after the last move, so the body has received it before the two are
  // compared.
  StepOnce();
  EXPECT_TRUE(rb->IsSleeping());
  ExpectNear(rb->position(), Vector2(at));
  EXPECT_NEAR(std::remainder(rb->rotation() - bit->transform().eulerAngles().z, 360.0f), 0.0f, 1e-2f);
  rb->WakeUp();
  Steps(3);
  EXPECT_LT(bit->transform().position().y, at.y);  // falls again once woken
}

TEST_F(SyncTest, WritingADynamicBodysTransformMovesIt) {
  GameObject* o = MakeAt("Ball", {0, 0});
  Rigidbody2D* rb = Body(o);
  rb->SetGravityScale(0);
  o->AddComponent<CircleCollider2D>();
  rb->SetVelocity({1, 0});
  Steps(2);
  o->transform().SetPosition({5, 5, 0});
  StepOnce();
  // The move replaces the position but keeps the velocity, so the same step carries the body on by
  // 1 * 0.02, to 5.02.
  ExpectNear(rb->position(), {5.02f, 5});
  ExpectNear(Vector2(o->transform().position()), {5.02f, 5});
  ExpectNear(rb->velocity(), {1, 0});
}

TEST_F(SyncTest, ReparentingAndScaleKeepCollidersInPlace) {
  GameObject* a = MakeAt("A", {-3, 0});
  Rigidbody2D* bodyA = Body(a, RigidbodyType2D::Kinematic);
  GameObject* b = MakeAt("B", {3, 1});
  b->transform().SetEulerAngles({0, 0, 30});
  b->transform().SetLocalScale({2, 2, 1});
  Rigidbody2D* bodyB = Body(b, RigidbodyType2D::Kinematic);
  GameObject* piece = MakeAt("Piece", {-3, 2}, &a->transform());
  auto* box = Box(piece, {1, 1});
  // The piece has no body of its own, so its collider attaches to the parent's.
  EXPECT_EQ(box->attachedRigidbody(), bodyA);

  // With true the piece keeps its world placement, although the new parent is turned by 30 degrees
  // and scaled by 2.
  piece->transform().SetParent(&b->transform(), true);
  EXPECT_EQ(box->attachedRigidbody(), bodyB);
  StepOnce();
  EXPECT_TRUE(box->OverlapPoint({-3, 2}));
  // This point is near a corner of an upright unit box. Had the box taken on the parent's turn,
  // the point would be outside; had it taken on the scale, (-3.55, 2) below would be inside.
  EXPECT_TRUE(box->OverlapPoint({-3.45f, 2.45f}));
  EXPECT_FALSE(box->OverlapPoint({-3.55f, 2}));

  // Growing the object grows its shape about its own centre.
  piece->transform().SetParent(nullptr, true);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);  // an engine-made body now
  piece->transform().SetLocalScale({2, 2, 1});
  StepOnce();
  // The half size is now 1 about (-3, 2), so the left edge is at x = -4, between the two points
  // tested.
  EXPECT_TRUE(box->OverlapPoint({-3.9f, 2.9f}));
  EXPECT_FALSE(box->OverlapPoint({-4.1f, 2}));

  // Without the body of its own, a collider joins a body added above it later.
  GameObject* root = MakeAt("Root", {0, 0});
  piece->transform().SetParent(&root->transform(), true);
  Rigidbody2D* rootBody = Body(root);
  EXPECT_EQ(box->attachedRigidbody(), rootBody);
  // Disabling the body releases the collider without removing it: it still answers queries at the
  // same place.
  root->GetComponent<Rigidbody2D>()->SetEnabled(false);
  EXPECT_EQ(box->attachedRigidbody(), nullptr);
  StepOnce();
  EXPECT_TRUE(box->OverlapPoint({-3.9f, 2.9f}));
}

TEST_F(SyncTest, DeactivatedObjectsLeaveTheWorldAndComeBack) {
  std::vector<std::string> log;
  GameObject* piece = MakeAt("Piece", {0, 0});
  Box(piece, {1, 1}, true);
  Record(piece, log);
  GameObject* bit = MakeAt("Bit", {0, 0});
  Rigidbody2D* rb = Body(bit);
  rb->SetGravityScale(0);
  bit->AddComponent<CircleCollider2D>()->SetRadius(0.1f);
  StepOnce();
  EXPECT_EQ(log.size(), 1u);
  bit->SetActive(false);
  Steps(2);
  bit->SetActive(true);
  StepOnce();
  EXPECT_EQ(log.size(), 2u);  // back in: a new contact
  engine().DestroyImmediate(bit);
  Steps(2);
  // Destroying the object ends the contact without producing another enter event.
  EXPECT_EQ(log.size(), 2u);
}

}  // namespace
