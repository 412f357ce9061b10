// The one mechanism under the single instances: what a second component does,
// which objects survive a scene change, and that each run starts with none.
#include "fixtures/TestSupport.h"
#include "foundation/Dispatcher.h"
#include "foundation/Event.h"
#include "foundation/Provided.h"
#include "foundation/SingleInstance.h"

using namespace engine;
using testing_support::EngineTest;

namespace {

// Shared by the three classes below to count which components really woke. It outlives a single
// test, so a test that checks it sets it to 0 first.
int awakes = 0;
struct Replacing : SingleInstance<Replacing> {
  void Awake() override { ++awakes; }
};
struct Stepping : SingleInstance<Stepping, Second::DestroysItself, Survives::Yes> {
  void Awake() override { ++awakes; }
};
struct Ignoring : SingleInstance<Ignoring, Second::IsIgnored> {
  void Awake() override { ++awakes; }
};
// Needs no component added beforehand: the first Instance() call makes the object, and later calls
// return the same one.
struct Made : SingleInstance<Made> {
  static Made& Instance() { return FindOrMake("Made", true); }
};

using SingleInstanceTest = EngineTest;

TEST_F(SingleInstanceTest, ASecondComponentReplacesDestroysItselfOrIsIgnoredAsItsClassSays) {
  awakes = 0;
  auto* r1 = Make("r1")->AddComponent<Replacing>();
  auto* r2 = Make("r2")->AddComponent<Replacing>();
  EXPECT_EQ(Replacing::Find(), r2);
  Destroy(r1);  // the replaced one leaves the new one registered
  Frames(1);
  EXPECT_EQ(Replacing::Find(), r2);

  auto* s1 = Make("s1")->AddComponent<Stepping>();
  GameObject* second = Make("s2");
  second->AddComponent<Stepping>();
  // The Ref turns false once its object is destroyed, whereas the raw pointer would dangle and
  // could not be tested.
  Ref<GameObject> secondRef = second;
  EXPECT_EQ(Stepping::Find(), s1);
  Frames(1);
  EXPECT_FALSE(secondRef);  // it took its object with it, without waking

  auto* i1 = Make("i1")->AddComponent<Ignoring>();
  auto* i2 = Make("i2")->AddComponent<Ignoring>();
  EXPECT_EQ(Ignoring::Find(), i1);
  // Removing the ignored component leaves the registered one alone; only destroying i1 itself
  // clears the instance.
  Destroy(i2);
  Frames(1);
  EXPECT_EQ(Ignoring::Find(), i1);
  Destroy(i1);
  Frames(1);
  EXPECT_EQ(Ignoring::Find(), nullptr);

  // Both Replacing components woke, only the first Stepping did, and both Ignoring ones did, the
  // ignored one included: 5 in all.
  EXPECT_EQ(awakes, 2 + 1 + 2);
}

TEST_F(SingleInstanceTest, OnlyARootObjectIsKeptAcrossScenes) {
  GameObject* holder = Make("holder");
  // Stepping asks to survive, but on a child object that does not carry over to the parent holding
  // it.
  Make("nested", &holder->transform())->AddComponent<Stepping>();
  EXPECT_FALSE(holder->survivesSceneChange());
  Made& made = Made::Instance();
  EXPECT_EQ(&Made::Instance(), &made);
  EXPECT_EQ(made.gameObject().name(), "Made");
  EXPECT_TRUE(made.gameObject().survivesSceneChange());
  std::vector<std::string> names = engine().instances().Names();
  EXPECT_NE(std::find(names.begin(), names.end(), "Made"), names.end());
}

// The registrations belong to the engine, not to the classes. The inner scope ends the first
// engine before the second is made, and the Replacing registered there is gone with it.
TEST(SingleInstanceRuns, EachEngineStartsWithNoInstances) {
  {
    Engine first;
    GameObject::Create("r")->AddComponent<Replacing>();
    ASSERT_NE(Replacing::Find(), nullptr);
  }
  Engine second;
  EXPECT_EQ(Replacing::Find(), nullptr);
  EXPECT_TRUE(second.instances().Names().empty());
}

struct Greeter {
  virtual ~Greeter() = default;
  virtual std::string Hello() { return "default"; }
  // The fallback that Provided<Greeter>::Get() returns while no component provides the service.
  // Find() does not use it and gives null instead.
  static Greeter& Default() {
    static Greeter d;
    return d;
  }
};
struct GreeterComponent : Component, Greeter {
  std::string Hello() override { return "provided"; }
};

TEST_F(SingleInstanceTest, AProvidedServiceEndsWithItsComponent) {
  EXPECT_EQ(Provided<Greeter>::Get().Hello(), "default");
  EXPECT_EQ(Provided<Greeter>::Find(), nullptr);
  auto* g = Make("g")->AddComponent<GreeterComponent>();
  // The component is passed twice, as the owner whose life bounds the registration and as the
  // service itself. Destroying its object is enough to bring the default back; nothing withdraws
  // it by hand.
  Provided<Greeter>::Provide(*g, g);
  EXPECT_EQ(Provided<Greeter>::Get().Hello(), "provided");
  Destroy(&g->gameObject());
  Frames(1);
  EXPECT_EQ(Provided<Greeter>::Get().Hello(), "default");
}

TEST_F(SingleInstanceTest, AnEventReachesLiveSubscribersOnlyAndCountsEveryRaise) {
  Event<int> changed{"Test.Changed"};
  std::vector<std::string> heard;
  auto* owner = Make("owner")->AddComponent<Replacing>();
  // Naming an owner ties the subscription to that component: once it is destroyed, the second
  // raise no longer reaches this callback.
  changed.Subscribe([&](int v) { heard.push_back("owned " + std::to_string(v)); }, owner);
  // Declared before the subscription so that the callback can capture it by reference. It holds
  // the real token by the time the event is first raised.
  int token = 0;
  token = changed.Subscribe([&](int v) {
    heard.push_back("once " + std::to_string(v));
    changed.Unsubscribe(token);  // leaving from inside its own call
    // A subscriber added during a raise waits for the next one, so "late 2" is heard but never
    // "late 1".
    changed.Subscribe([&](int w) { heard.push_back("late " + std::to_string(w)); });
  });
  changed.Raise(1);
  Destroy(&owner->gameObject());
  Frames(1);
  changed.Raise(2);
  EXPECT_EQ(heard, (std::vector<std::string>{"owned 1", "once 1", "late 2"}));
  // Counts the calls to Raise, not the deliveries: three callbacks ran, but the event was raised
  // twice.
  EXPECT_EQ(changed.raised(), 2);
}

}  // namespace
