// World and local placement, reparenting and the hierarchy queries.
#include <glm/gtc/epsilon.hpp>

#include "fixtures/TestSupport.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-4f) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

using TransformTest = EngineTest;

TEST_F(TransformTest, ChildFollowsATurnedScaledParent) {
  GameObject* parent = Make("parent");
  parent->transform().SetPosition({0, 2, 0});
  parent->transform().SetLocalEulerAngles({0, 0, 90});
  parent->transform().SetLocalScale({2, 2, 1});
  GameObject* child = Make("child", &parent->transform());
  // The local 1.5 along x is scaled by 2 to 3, turned by 90 degrees onto y and moved by the
  // parent's (0, 2, 0), which gives (0, 5, 0).
  child->transform().SetLocalPosition({1.5f, 0, 0});

  ExpectNear(child->transform().position(), {0, 5, 0});
  ExpectNear(child->transform().eulerAngles(), {0, 0, 90});
  ExpectNear(child->transform().lossyScale(), {2, 2, 1});
  ExpectNear(parent->transform().InverseTransformPoint({0, 5, 0}), {1.5f, 0, 0});
  // A direction is only turned and keeps its length of 1; a vector is scaled as well and comes out
  // 2 long.
  ExpectNear(parent->transform().TransformDirection({1, 0, 0}), {0, 1, 0});
  ExpectNear(parent->transform().TransformVector({1, 0, 0}), {0, 2, 0});
  ExpectNear(child->transform().right(), {0, 1, 0});

  // Turning the parent carries the child.
  uint64_t before = child->transform().worldVersion();
  // The parent now stands at 180 degrees, so the child's offset of 3 points along -x: (-3, 2, 0).
  // The child's version has to grow although only the parent was touched.
  parent->transform().Rotate({0, 0, 90});
  EXPECT_GT(child->transform().worldVersion(), before);
  ExpectNear(child->transform().position(), {-3, 2, 0});
}

TEST_F(TransformTest, SetParentKeepsWorldOrLocalPlacement) {
  GameObject* holder = Make("holder");
  holder->transform().SetPosition({3, 1, 0});
  holder->transform().SetLocalEulerAngles({0, 0, 45});
  GameObject* a = Make("a");
  a->transform().SetPosition({1, 1, 0});

  // With true the world placement is kept, so the local one must undo the holder's offset and its
  // 45 degrees. With false, as for b below, the local values are kept and the object moves in the
  // world, here to about (3.71, 1.71, 0).
  a->transform().SetParent(&holder->transform(), true);
  ExpectNear(a->transform().position(), {1, 1, 0});
  ExpectNear(a->transform().eulerAngles(), {0, 0, 0});

  GameObject* b = Make("b");
  b->transform().SetPosition({1, 0, 0});
  b->transform().SetParent(&holder->transform(), false);
  ExpectNear(b->transform().localPosition(), {1, 0, 0});
  ExpectNear(b->transform().position(), holder->transform().TransformPoint({1, 0, 0}));

  a->transform().SetParent(nullptr);
  ExpectNear(a->transform().position(), {1, 1, 0});
  EXPECT_EQ(a->transform().parent(), nullptr);
}

TEST_F(TransformTest, RefusesCyclesAndFindsChildrenByPath) {
  testing_support::LogCapture log;
  GameObject* a = Make("a");
  GameObject* b = Make("b", &a->transform());
  GameObject* c = Make("c", &b->transform());
  // c is below b and b below a, so this would close a loop. The move is refused and the tree stays
  // as it was, which the path lookups after it rely on.
  EXPECT_FALSE(a->transform().SetParent(&c->transform()));
  EXPECT_TRUE(log.Has("Cannot move 'a' under its own descendant 'c'"));
  EXPECT_EQ(a->transform().Find("b/c"), &c->transform());
  // A path is followed one level at a time, so a grandchild is not found by its bare name.
  EXPECT_EQ(a->transform().Find("c"), nullptr);
  EXPECT_EQ(a->transform().Find("b/x"), nullptr);
  c->SetActive(false);
  EXPECT_EQ(a->transform().Find("b/c"), &c->transform());  // inactive children too

  GameObject* d = Make("d", &b->transform());
  EXPECT_EQ(d->transform().GetSiblingIndex(), 1);
  d->transform().SetAsFirstSibling();
  EXPECT_EQ(b->transform().GetChild(0), &d->transform());
  EXPECT_EQ(c->transform().GetSiblingIndex(), 1);
}

TEST_F(TransformTest, ZeroScaleNeverGivesNaN) {
  GameObject* a = Make("a");
  a->transform().SetLocalScale({0, 0, 0});
  // Going back into local space divides by the scale, so 0 needs handling here and again when the
  // child is reparented with its world placement kept.
  Vector3 p = a->transform().InverseTransformPoint({1, 2, 0});
  EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z));
  GameObject* child = Make("child");
  child->transform().SetParent(&a->transform(), true);
  Vector3 s = child->transform().localScale();
  EXPECT_TRUE(std::isfinite(s.x) && std::isfinite(s.y));
  a->transform().SetLocalPosition({NAN, 0, 0});
  EXPECT_TRUE(std::isfinite(a->transform().position().x));
}

TEST_F(TransformTest, EulerAnglesRoundTrip) {
  for (Vector3 e : {Vector3(0, 0, 250), Vector3(30, 0, 0), Vector3(10, 20, 30), Vector3(0, 0, 359.5f)}) {
    Vector3 back = EulerFromQuaternion(QuaternionFromEuler(e));
    // The same rotation can have several sets of angles, and q and -q turn alike, so the test
    // compares quaternions and takes the absolute dot product, which is 1 for equal rotations.
    Quaternion q1 = QuaternionFromEuler(e), q2 = QuaternionFromEuler(back);
    EXPECT_NEAR(std::fabs(glm::dot(q1, q2)), 1.0f, 1e-5f) << e.x << "," << e.y << "," << e.z;
  }
  ExpectNear(EulerFromQuaternion(QuaternionFromEuler({0, 0, -90})), {0, 0, 270});
}

TEST_F(TransformTest, GetComponentInChildrenSkipsInactiveUnlessAsked) {
  struct Marker : Component {};
  GameObject* root = Make("root");
  GameObject* child = Make("child", &root->transform());
  Marker* m = child->AddComponent<Marker>();
  child->SetActive(false);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), nullptr);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(true), m);
  child->SetActive(true);
  EXPECT_EQ(root->GetComponentInChildren<Marker>(), m);
  // The search starts at the object itself, so the child's own Transform is found before the
  // root's.
  EXPECT_EQ(child->GetComponentInParent<Transform>(), &child->transform());
  EXPECT_EQ(engine().FindObjectOfType<Marker>(), m);
}

}  // namespace
