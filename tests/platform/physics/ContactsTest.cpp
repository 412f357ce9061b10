// Body contacts and the layer matrix.
#include <cmath>

#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

class ContactsTest : public PhysicsTest {
 protected:
  // Without gravity the ball moves in a straight line until it hits something, so the time of a
  // meeting can be worked out from the start values. Two such balls touch when their centres are
  // 0.5 apart.
  Rigidbody2D* Ball(const std::string& name, Vector2 at, Vector2 velocity) {
    GameObject* o = MakeAt(name, at);
    Rigidbody2D* rb = Body(o);
    rb->SetGravityScale(0);
    o->AddComponent<CircleCollider2D>()->SetRadius(0.25f);
    rb->SetVelocity(velocity);
    return rb;
  }
};

TEST_F(ContactsTest, TwoDynamicBodiesMeetAndEachObjectHearsItOnce) {
  std::vector<std::string> log;
  Rigidbody2D* left = Ball("Left", {-1, 0}, {2, 0});
  Rigidbody2D* right = Ball("Right", {1, 0}, {-2, 0});
  Recorder* l = Record(&left->gameObject(), log);
  Recorder* r = Record(&right->gameObject(), log);
  // The gap between the surfaces is 2 - 0.5 = 1.5 and closes at 4 units a second, so the balls
  // touch after 0.375 seconds.
  Frames(60);

  // Asserted, because the details read from last mean nothing without a collision.
  ASSERT_EQ(l->collisions, 1);
  ASSERT_EQ(r->collisions, 1);
  EXPECT_EQ(log.size(), 2u);
  // In the record the left ball receives, the plain names mean the ball it hit and the names
  // starting with "other" mean itself.
  const Collision2D& c = l->last;
  EXPECT_EQ(c.gameObject, &right->gameObject());
  EXPECT_EQ(c.rigidbody, right);
  EXPECT_EQ(c.otherRigidbody, left);
  EXPECT_EQ(c.collider, right->GetComponent<CircleCollider2D>());
  EXPECT_EQ(c.otherCollider, left->GetComponent<CircleCollider2D>());
  // Seen from the left ball: the other comes at it at 4 u/s, the normal points back at it.
  EXPECT_NEAR(c.relativeVelocity.x, -4.0f, 0.05f);
  EXPECT_NEAR(c.relativeVelocity.y, 0.0f, 0.05f);
  ASSERT_GE(c.contactCount, 1);
  EXPECT_NEAR(c.contacts[0].normal.x, -1.0f, 1e-3f);
  EXPECT_NEAR(c.contacts[0].point.x, 0.0f, 0.1f);
  EXPECT_NEAR(r->last.relativeVelocity.x, 4.0f, 0.05f);
  EXPECT_NEAR(r->last.contacts[0].normal.x, 1.0f, 1e-3f);
  // They bounced apart instead of passing through.
  EXPECT_LT(left->transform().position().x, 0.0f);
  EXPECT_GT(right->transform().position().x, 0.0f);
}

TEST_F(ContactsTest, TheLayerMatrixDecidesWhichPairsMeet) {
  struct Case {
    const char* name;
    int layerA, layerB;
    // -1 leaves the matrix as it is, with all layers meeting.
    int ignoreA, ignoreB;  // the pair a scene switches off
    bool meet;
  };
  const Case cases[] = {
      {"all layers meet by default", 3, 7, -1, -1, true},
      {"an ignored pair passes through", 8, 9, 8, 9, false},
      {"the ignored pair either way round", 9, 8, 8, 9, false},
      {"other pairs still meet", 8, 10, 8, 9, true},
      {"layer 12 against layer 0", 12, 0, 12, 0, false},
      {"layer 12 against itself", 12, 12, 12, 0, true},
      {"layer 31 against layer 0", 31, 0, 31, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EngineTest::engine_.DestroySceneObjects();
    // The masks are static and carry over from case to case, so all 32 layers are set to meet
    // every layer before a pair is switched off.
    for (int a = 0; a < 32; ++a) Physics2D::SetLayerCollisionMask(a, ~0u);
    if (c.ignoreA >= 0) Physics2D::IgnoreLayerCollision(c.ignoreA, c.ignoreB);
    // Asked with the layers swapped, so the answer must not depend on their order.
    EXPECT_EQ(Physics2D::GetIgnoreLayerCollision(c.layerB, c.layerA), !c.meet);

    std::vector<std::string> log;
    Rigidbody2D* a = Ball("A", {-1, 0}, {3, 0});
    Rigidbody2D* b = Ball("B", {1, 0}, {-3, 0});
    a->gameObject().SetLayer(c.layerA);
    b->gameObject().SetLayer(c.layerB);
    // Just one of the two balls records, so a meeting gives one line, not two.
    Record(&a->gameObject(), log);
    Steps(40);
    EXPECT_EQ(log.size(), c.meet ? 1u : 0u);
    // At 3 units a second A would cross x = 0 after a third of a second. If the pair meets, A
    // touches B at x = -0.25 and bounces back, so its side tells whether they passed through.
    EXPECT_EQ(a->transform().position().x < 0, c.meet) << a->transform().position().x;
  }
}

TEST_F(ContactsTest, ALayerChangeTakesEffectAtOnce) {
  Physics2D::IgnoreLayerCollision(12, 0);
  std::vector<std::string> log;
  GameObject* bomb = MakeAt("Bomb", {0, 0});
  bomb->SetLayer(12);
  bomb->SetTag("Bomb");
  Box(bomb, {1, 1}, true);
  Record(bomb, log);
  GameObject* weapon = MakeAt("Weapon", {0, 0});
  Body(weapon)->SetGravityScale(0);
  // The small box lies wholly inside the bomb's box from the start, so no movement is needed for
  // the contact once the layers allow it.
  Box(weapon, {0.2f, 0.2f});
  Steps(3);
  EXPECT_TRUE(log.empty());

  bomb->SetLayer(0);  // now it meets the weapon, which was inside all along
  StepOnce();
  EXPECT_EQ(log, (std::vector<std::string>{"Bomb<-Weapon"}));
  // No step runs between the two changes, so the contact neither ends nor begins again and no
  // second line is logged.
  bomb->SetLayer(12);
  bomb->SetLayer(0);  // back and forth between steps: still the same contact
  StepOnce();
  EXPECT_EQ(log.size(), 1u);

  // Replaces the whole mask of layer 0 with every bit but 5. Layer 12, switched off at the start
  // of the test, therefore meets layer 0 again.
  Physics2D::SetLayerCollisionMask(0, ~(1u << 5));
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(5, 0));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(12, 0));
}

TEST_F(ContactsTest, ABadLayerIsRefusedWithAnError) {
  testing_support::LogCapture logs;
  Physics2D::IgnoreLayerCollision(40, 0);
  // Layers run from 0 to 31. The refused call must not have changed the entry of the valid layer
  // it was paired with.
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, 0));
  EXPECT_TRUE(logs.Has("layer 40"));
}

}  // namespace
