/*
 * Checks what Instantiate makes from a prefab file and from a live object tree. The prefab tests
 * load the Tray prefab through Resources, instantiate it and read the fields, children and
 * references back from its components. References between objects of one tree must point into the
 * new copy, while a reference leaving the tree keeps its target. A last test looks up registered
 * component types by name and by C++ type.
 */
#include <gtest/gtest.h>

#include "DataTestSupport.h"

using namespace engine;
using namespace data_test;

namespace {

// The path is relative to o, with a slash for each level down, and inactive children are found
// too. Gives null when nothing matches, so assert on the result before using an object that may be
// absent.
GameObject* Child(GameObject* o, const char* path) {
  Transform* t = o->transform().Find(path);
  return t ? &t->gameObject() : nullptr;
}

TEST_F(DataTest, PrefabFieldsOfEveryKindAreRead) {
  auto tray = Resources::Load<Prefab>("prefabs/Tray");
  ASSERT_TRUE(tray);
  GameObject* o = Instantiate(*tray);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->name(), "Tray");
  EXPECT_EQ(o->tag(), "Food");
  EXPECT_EQ(o->layer(), 3);
  auto* h = o->GetComponent<TestHolder>();
  ASSERT_NE(h, nullptr);
  EXPECT_EQ(h->count, 3);
  EXPECT_FLOAT_EQ(h->speed, 1.5f);
  EXPECT_TRUE(h->spin);
  EXPECT_EQ(h->label, "tray");
  EXPECT_EQ(h->offset, Vector2(1, 2));
  EXPECT_FLOAT_EQ(h->tint.r, 1.0f);
  // A channel of 128 out of 255 is about 0.50196. The tolerance is tight enough to fail for a
  // plain 0.5.
  EXPECT_NEAR(h->tint.g, 128 / 255.0f, 1e-6);
  EXPECT_FLOAT_EQ(h->tint.b, 0.0f);
  EXPECT_NEAR(h->tint.a, 128 / 255.0f, 1e-6);
  EXPECT_EQ(h->direction, Direction::Right);
  EXPECT_EQ(h->steps, (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(h->picture.path, "art/dot.svg");
  // A prefab field gives access to the other prefab, whose root name can be read without making an
  // instance.
  ASSERT_TRUE(h->spawn);
  EXPECT_EQ(h->spawn->rootName(), "Crumb");
  EXPECT_EQ(h->countAtAwake, 3) << "Awake runs after the fields are set";
  EXPECT_FLOAT_EQ(h->area(), 4.0f);
  // One call means the setter ran for the value in the file and not a second time for a default.
  EXPECT_EQ(h->areaSets, 1);
  EXPECT_EQ(h->countAtSetArea, 3) << "set in the order the type binds its fields";

  GameObject* plate = Child(o, "Plate");
  ASSERT_NE(plate, nullptr);
  EXPECT_EQ(plate->transform().localPosition(), Vector3(0, 1, 0));
  EXPECT_NEAR(plate->transform().localEulerAngles().z, 90.0f, 1e-3);
  EXPECT_EQ(plate->transform().localScale(), Vector3(2, 2, 2));
  GameObject* cherry = Child(o, "Plate/Cherry");
  ASSERT_NE(cherry, nullptr);
  // The object's active flag and the component's enabled flag are separate, and both are off here.
  // GetComponent still finds the piece.
  EXPECT_FALSE(cherry->activeSelf());
  EXPECT_FALSE(cherry->GetComponent<TestPiece>()->enabled());
  EXPECT_EQ(cherry->GetComponent<TestPiece>()->awakes, 0) << "inactive objects do not wake";

  // The nested prefab came in with its own placement override and references.
  GameObject* topping = Child(o, "Topping");
  ASSERT_NE(topping, nullptr);
  EXPECT_EQ(topping->transform().localPosition(), Vector3(0, 3, 0));
  ASSERT_NE(Child(o, "Topping/Dust"), nullptr);
  // A reference inside the nested prefab resolves to the nested root, not to the tray around it.
  EXPECT_EQ(topping->GetComponent<TestPiece>()->owner.Get(), topping);
}

TEST_F(DataTest, TwoCopiesAreIndependentAndTheirReferencesStayInside) {
  auto tray = Resources::Load<Prefab>("prefabs/Tray");
  ASSERT_TRUE(tray);
  GameObject* parent = GameObject::Create("Parent");
  GameObject* a = Instantiate(*tray, &parent->transform(), Vector3(5, 0, 0), QuaternionFromEuler({0, 0, 0}));
  GameObject* b = Instantiate(*tray);
  ASSERT_TRUE(a && b);
  EXPECT_NE(a, b);
  EXPECT_EQ(a->transform().parent(), &parent->transform());
  EXPECT_EQ(a->transform().position(), Vector3(5, 0, 0));
  EXPECT_EQ(b->transform().parent(), nullptr);

  // Each reference is compared with an object found inside the same copy. One shared between the
  // copies would fail for a or for b.
  for (GameObject* copy : {a, b}) {
    auto* h = copy->GetComponent<TestHolder>();
    EXPECT_EQ(h->target.Get(), Child(copy, "Plate/Cake"));
    EXPECT_EQ(h->piece.Get(), Child(copy, "Plate/Cherry")->GetComponent<TestPiece>());
    ASSERT_EQ(h->pieces.size(), 2u);
    EXPECT_EQ(h->pieces[0].Get(), Child(copy, "Plate"));
    EXPECT_EQ(h->pieces[1].Get(), copy);
    auto* cake = Child(copy, "Plate/Cake")->GetComponent<TestPiece>();
    EXPECT_EQ(cake->owner.Get(), copy);
    // The cake's owner is the root of the copy, so references up the tree must be resolved before
    // Awake runs.
    EXPECT_TRUE(cake->ownerSetAtAwake);
    EXPECT_EQ(cake->awakes, 1);
  }

  // Changing or destroying one copy leaves the other alone.
  a->GetComponent<TestHolder>()->count = 99;
  EXPECT_EQ(b->GetComponent<TestHolder>()->count, 3);
  // After the destroy, a is a dangling pointer; the Ref turns false instead and can still be
  // tested. The frame is run so that the destroy has taken effect by then.
  Ref<GameObject> gone = a;
  Destroy(a);
  engine_.Frame();
  EXPECT_FALSE(gone);
  // Still set, so b's references did not lead to objects of the destroyed copy.
  EXPECT_TRUE(b->GetComponent<TestHolder>()->target);
  EXPECT_TRUE(b->GetComponent<TestHolder>()->piece);
}

TEST_F(DataTest, LiveObjectsCopyWithTheirBoundFieldsAndInnerReferences) {
  GameObject* root = GameObject::Create("Root");
  GameObject* arm = GameObject::Create("Arm", &root->transform());
  GameObject* outside = GameObject::Create("Outside");
  auto* h = root->AddComponent<TestHolder>();
  auto* p = arm->AddComponent<TestPiece>();
  h->count = 7;
  h->SetArea(2.5f);
  h->target = arm;
  h->piece = p;
  // The one reference that leaves the copied tree; target and piece stay within it and must be
  // redirected to the copy's arm.
  p->owner = outside;
  arm->transform().SetLocalPosition({1, 2, 0});

  GameObject* copy = Instantiate(*root, nullptr, Vector3(3, 0, 0), Quaternion(1, 0, 0, 0));
  ASSERT_NE(copy, nullptr);
  GameObject* copyArm = Child(copy, "Arm");
  ASSERT_NE(copyArm, nullptr);
  auto* ch = copy->GetComponent<TestHolder>();
  EXPECT_EQ(ch->count, 7);
  EXPECT_EQ(ch->countAtAwake, 7);
  EXPECT_FLOAT_EQ(ch->area(), 2.5f);
  EXPECT_EQ(ch->areaSets, 1) << "copied through its setter";
  EXPECT_EQ(ch->target.Get(), copyArm);
  EXPECT_EQ(ch->piece.Get(), copyArm->GetComponent<TestPiece>());
  EXPECT_EQ(copyArm->GetComponent<TestPiece>()->owner.Get(), outside) << "outside the tree: shared";
  // The copied root stands at (3, 0, 0) unrotated and the arm keeps its local (1, 2, 0), which
  // gives (4, 2, 0).
  EXPECT_EQ(copyArm->transform().position(), Vector3(4, 2, 0));
}

}  // namespace

namespace {
TEST_F(DataTest, RegisteredTypesKnowTheirBases) {
  const ComponentType* piece = ComponentRegistry::Find("TestPiece");
  ASSERT_NE(piece, nullptr);
  // Lookup by name and by C++ type must give the same record, compared here by address.
  EXPECT_EQ(ComponentRegistry::Find<TestPiece>(), piece);
  EXPECT_TRUE(piece->Is<TestPiece>());
  EXPECT_TRUE(piece->Is<Component>());
  EXPECT_FALSE(piece->Is<TestHolder>());
  EXPECT_EQ(ComponentRegistry::Find("Nope"), nullptr);
}
}  // namespace
