// Physics components named in prefab files, and bad values from files.
#include <fstream>

#include "PhysicsTestSupport.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Prefab.h"
#include "platform/data/ReadContext.h"
#include "platform/physics/PhysicsRegistration.h"

using namespace engine;
using namespace physics_test;

namespace {

// Drives physics components the way a prefab loader does: look up the type by name, add it to an
// inactive object, read JSON into its fields, then activate the object. Bad values are accepted by
// the field reads, and the tests look for their rejection once the object is active. What is left
// must be a usable component, with a logged message for each bad value.
class PhysicsDataTest : public PhysicsTest {
 protected:
  // Googletest builds a new fixture for every test, so registration runs again each time and has
  // to tolerate being repeated.
  PhysicsDataTest() { RegisterPhysicsComponents(); }
};

TEST_F(PhysicsDataTest, PhysicsComponentsAreRegisteredWithTheirFields) {
  for (const char* name : {"Rigidbody2D", "BoxCollider2D", "CircleCollider2D", "PolygonCollider2D"}) {
    SCOPED_TRACE(name);
    // Asserted rather than expected, because the lookups below use the returned types without
    // checking them.
    ASSERT_NE(ComponentRegistry::Find(name), nullptr);
  }
  const ComponentType* rb = ComponentRegistry::Find("Rigidbody2D");
  for (const char* field : {"bodyType", "mass", "useAutoMass", "gravityScale", "isBullet", "simulated"})
    EXPECT_NE(rb->FindField(field), nullptr) << field;
  EXPECT_NE(ComponentRegistry::Find("PolygonCollider2D")->FindField("paths"), nullptr);
  EXPECT_NE(ComponentRegistry::Find("BoxCollider2D")->FindField("isTrigger"), nullptr);
}

TEST_F(PhysicsDataTest, FieldsSetStraightIntoComponentsAreCheckedBeforeTheyReachBox2D) {
  testing_support::LogCapture logs;
  GameObject* o = Make("Loaded");
  o->SetActive(false);  // fields are set before the component comes alive, as a loader does
  const ComponentType* rbType = ComponentRegistry::Find("Rigidbody2D");
  const ComponentType* polyType = ComponentRegistry::Find("PolygonCollider2D");
  auto* rb = static_cast<Rigidbody2D*>(rbType->AddTo(*o));
  auto* poly = static_cast<PolygonCollider2D*>(polyType->AddTo(*o));
  ReadContext context("test");
  // Reading succeeds even for -3: the reader handles the JSON type, and the range is judged
  // separately.
  ASSERT_TRUE(rbType->FindField("mass")->ReadInto(Json(-3.0), *rb, context));
  ASSERT_TRUE(rbType->FindField("bodyType")->ReadInto(Json("Kinematic"), *rb, context));
  // In the first path the edges (0,0)-(1,1) and (1,0)-(0,1) cross at (0.5, 0.5). The second is a
  // valid L, which shows that one bad path does not take the others with it.
  Json paths = Json::array({Json::array({Json::array({0, 0}), Json::array({1, 1}), Json::array({1, 0}),
                                         Json::array({0, 1})}),  // crosses itself
                            Json::array({Json::array({0, 0}), Json::array({2, 0}), Json::array({2, 1}),
                                         Json::array({1, 1}), Json::array({1, 2}), Json::array({0, 2})})});
  ASSERT_TRUE(polyType->FindField("paths")->ReadInto(paths, *poly, context));
  o->SetActive(true);
  EXPECT_EQ(rb->bodyType(), RigidbodyType2D::Kinematic);
  // The refused -3 leaves the mass at 1, while the body type read beside it still applies.
  EXPECT_EQ(rb->mass(), 1.0f);
  EXPECT_TRUE(logs.Has("mass -3 refused"));
  EXPECT_TRUE(logs.Has("path 0 left out"));
  // The L has an inward corner at (1, 1), so no single convex piece can cover it.
  EXPECT_GE(poly->pieceCount(), 2);
  Frames(2);
  // (0.5, 1.5) lies in the upright arm of the L, (1.5, 1.5) in its notch. A convex hull over the
  // corners would reach the line x + y = 3 and wrongly touch the second point.
  EXPECT_TRUE(poly->OverlapPoint({0.5f, 1.5f}));
  EXPECT_FALSE(poly->OverlapPoint({1.5f, 1.5f}));
}

TEST_F(PhysicsDataTest, AScenesSettingsSetGravityAndTheLayerMatrix) {
  testing_support::LogCapture logs;
  Physics2D::IgnoreLayerCollision(3, 4);  // left over from an earlier scene
  GameObject* o = Make("Settings");
  o->SetActive(false);
  const ComponentType* type = ComponentRegistry::Find("PhysicsSettings2D");
  ASSERT_NE(type, nullptr);
  Component* settings = type->AddTo(*o);
  ReadContext context("test");
  ASSERT_TRUE(type->FindField("gravity")->ReadInto(Json::array({0, 0}), *settings, context));
  // One good pair and two bad ones: 40 is not a valid layer, and the last entry has a single
  // number.
  ASSERT_TRUE(type->FindField("ignoreLayerCollisions")
                  ->ReadInto(Json::array({Json::array({12, 0}), Json::array({40, 1}), Json::array({5})}), *settings,
                             context));
  o->SetActive(true);
  // The pair was given as (12, 0) and is asked for as (0, 12): the matrix is symmetric.
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(0, 12));
  // Settings replace the matrix instead of adding to it, so the earlier scene's pair is gone.
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(3, 4));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(12, 12));
  EXPECT_EQ(Physics2D::gravity(), Vector2(0, 0));
  EXPECT_EQ(logs.Count(LogLevel::Error, "is not a pair of layers"), 2);
}

}  // namespace
