// Lifecycle order of components as objects are made, activated, moved and destroyed.
#include <gmock/gmock.h>

#include "fixtures/TestSupport.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;
using ::testing::ElementsAre;

namespace {

// AddComponent builds a Recorder without arguments, so it finds the journal through this global.
// While it is null, hooks are not recorded.
std::vector<std::string>* g_journal = nullptr;

// Writes every hook it gets into the journal as "name:Hook".
class Recorder : public Component {
 public:
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    // Noted before onUpdate runs, so an update that throws still appears in the journal.
    Note("Update");
    if (onUpdate) onUpdate(*this);
  }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void Note(const char* hook) {
    if (g_journal) g_journal->push_back(name() + ":" + hook);
  }
  std::function<void(Recorder&)> onUpdate;
};

// Points the global at its own journal for the length of one test. The destructor clears it before
// the journal and the base fixture go, so hooks that run during the teardown do not write into a
// dead vector.
class LifecycleTest : public EngineTest {
 protected:
  LifecycleTest() { g_journal = &journal; }
  ~LifecycleTest() override { g_journal = nullptr; }
  // Returns the journal and leaves it empty, so each expectation covers only the hooks since the
  // last Take.
  std::vector<std::string> Take() { return std::exchange(journal, {}); }
  std::vector<std::string> journal;
};

TEST_F(LifecycleTest, AwakeAndOnEnableRunInsideAddComponentStartBeforeFirstUpdate) {
  GameObject* a = Make("a");
  a->AddComponent<Recorder>();
  EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));
  // Start waits for the first frame and comes just before the first Update; the second frame shows
  // that it is not repeated.
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update"));
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:Update"));
}

TEST_F(LifecycleTest, ObjectCreatedInactiveWakesAndStartsWhenFirstActivated) {
  GameObject* a = Make("a");
  a->SetActive(false);
  a->AddComponent<Recorder>();
  // While the object is inactive even Awake is held back, and not only the updates.
  Frames(3);
  EXPECT_TRUE(Take().empty());
  a->SetActive(true);
  EXPECT_THAT(Take(), ElementsAre("a:Awake", "a:OnEnable"));
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:Start", "a:Update"));
  a->SetActive(false);
  a->SetActive(true);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable", "a:OnEnable", "a:Update"));  // Start only once
}

TEST_F(LifecycleTest, ActivationFollowsTheHierarchy) {
  GameObject* parent = Make("parent");
  GameObject* child = Make("child", &parent->transform());
  child->AddComponent<Recorder>();
  Frames(1);
  Take();

  parent->SetActive(false);
  // activeSelf is the object's own switch and stays on; activeInHierarchy also takes the parents
  // into account. The component follows the second.
  EXPECT_TRUE(child->activeSelf());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("child:OnDisable"));

  // Switching the child itself while its parent is off changes nothing visible.
  child->SetActive(false);
  child->SetActive(true);
  Frames(2);
  EXPECT_TRUE(Take().empty());

  parent->SetActive(true);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("child:OnEnable", "child:Update"));
}

TEST_F(LifecycleTest, MovingUnderAnInactiveParentDeactivatesAndBackReactivates) {
  GameObject* off = Make("off");
  off->SetActive(false);
  GameObject* on = Make("on");
  GameObject* a = Make("a");
  a->AddComponent<Recorder>();
  // No frame has run yet, so a has been awakened but not started. That Start stays owed while a
  // sits under the inactive parent, and comes in the first frame after the move back.
  Take();

  a->transform().SetParent(&off->transform());
  EXPECT_FALSE(a->activeInHierarchy());
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable"));
  Frames(1);
  EXPECT_TRUE(Take().empty());

  a->transform().SetParent(&on->transform());
  EXPECT_TRUE(a->activeInHierarchy());
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:OnEnable", "a:Start", "a:Update"));
}

TEST_F(LifecycleTest, DestroyDuringUpdateTakesEffectAtTheEndOfTheFrame) {
  GameObject* killer = Make("killer");
  GameObject* victim = Make("victim");
  // This Recorder is added first of the three, and it also updates first below: the order follows
  // the adding of the components, not the tree.
  Make("victimChild", &victim->transform())->AddComponent<Recorder>();
  Ref<GameObject> victimRef = victim;
  Recorder* killerRec = killer->AddComponent<Recorder>();
  victim->AddComponent<Recorder>();
  Frames(1);
  Take();
  // The Ref is tested before the raw pointer is used, because onUpdate runs again in later frames
  // when the victim may be gone.
  killerRec->onUpdate = [victim, &victimRef](Recorder&) {
    if (victimRef && !victim->IsDestroyPending()) Destroy(victim);
  };
  Frames(1);
  // The victim still updates in the frame of its Destroy, then goes with its child.
  EXPECT_THAT(Take(), ElementsAre("victimChild:Update", "killer:Update", "victim:Update", "victim:OnDisable",
                                  "victimChild:OnDisable", "victimChild:OnDestroy", "victim:OnDestroy"));
  EXPECT_FALSE(victimRef);
  // Only the killer is left; the child went with the victim. In the list above OnDisable runs from
  // the parent down, while OnDestroy takes the child before its parent.
  EXPECT_EQ(engine().ObjectCount(), 1u);
}

TEST_F(LifecycleTest, RefTurnsFalseAtTheEndOfTheFrameOfDestroyAndThrowsOnUse) {
  GameObject* a = Make("a");
  Ref<Recorder> rec = a->AddComponent<Recorder>();
  Ref<GameObject> obj = a;
  Destroy(a);
  EXPECT_TRUE(obj);  // still there until the frame ends
  EXPECT_TRUE(rec);
  Frames(1);
  EXPECT_FALSE(obj);
  EXPECT_FALSE(rec);
  EXPECT_THROW(obj->name(), MissingObjectError);
  EXPECT_THROW((void)rec->enabled(), MissingObjectError);
  Ref<GameObject> never;
  // A Ref that was never set throws the same error as one whose object is gone.
  EXPECT_THROW(never->name(), MissingObjectError);
  // A new object in the recycled slot is not mistaken for the old one.
  Make("b");
  EXPECT_FALSE(obj);
}

TEST_F(LifecycleTest, DelayedDestroyWaitsItsTime) {
  Ref<GameObject> a = Make("a");
  Destroy(a.Get(), 0.5f);
  // Half a second is 30 frames at 60 a second: after 29 the object is still there, and the next
  // frame removes it.
  Frames(29);
  EXPECT_TRUE(a);
  Frames(1);
  EXPECT_FALSE(a);
}

TEST_F(LifecycleTest, RemovingAComponentAtRunTime) {
  GameObject* a = Make("a");
  Recorder* first = a->AddComponent<Recorder>();
  a->AddComponent<Recorder>();
  Frames(1);
  Take();
  Destroy(first);
  // Destroy only marks the component, so both are still found here and both update once more
  // before the first one goes.
  EXPECT_EQ(a->GetComponents<Recorder>().size(), 2u);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:Update", "a:Update", "a:OnDisable", "a:OnDestroy"));
  EXPECT_EQ(a->GetComponents<Recorder>().size(), 1u);
  Frames(1);
  EXPECT_THAT(Take(), ElementsAre("a:Update"));
  // The Transform cannot be removed.
  LogCapture log;
  Destroy(&a->transform());
  Frames(1);
  // The request is refused with a log entry, and the object keeps its Transform.
  EXPECT_NE(a->GetComponent<Transform>(), nullptr);
  EXPECT_TRUE(log.Has("Destroying a Transform is not allowed"));
}

TEST_F(LifecycleTest, DisablingAComponentStopsItsUpdateOnly) {
  GameObject* a = Make("a");
  Recorder* r = a->AddComponent<Recorder>();
  Frames(1);
  Take();
  r->SetEnabled(false);
  Frames(2);
  EXPECT_THAT(Take(), ElementsAre("a:OnDisable"));
  r->SetEnabled(true);
  Frames(1);
  // Enabling again does not bring a second Start.
  EXPECT_THAT(Take(), ElementsAre("a:OnEnable", "a:Update"));
}

TEST_F(LifecycleTest, ErrorInOneUpdateIsLoggedAndOthersStillUpdate) {
  LogCapture log;
  Make("bad")->AddComponent<Recorder>()->onUpdate = [](Recorder&) { throw std::runtime_error("boom"); };
  Make("good")->AddComponent<Recorder>();
  Take();
  Frames(2);
  // Both Starts come before either Update. The throwing component is not switched off: it updates
  // again in the second frame, which is why the error is counted twice.
  EXPECT_THAT(Take(), ElementsAre("bad:Start", "good:Start", "bad:Update", "good:Update", "bad:Update", "good:Update"));
  EXPECT_EQ(log.Count(LogLevel::Error, "Error in Recorder.Update on 'bad': boom"), 2);
}

TEST_F(LifecycleTest, LifecycleBatchDefersAwakeUntilTheTreeIsBuilt) {
  engine().BeginLifecycleBatch();
  GameObject* root = Make("root");
  root->AddComponent<Recorder>();
  Make("child", &root->transform())->AddComponent<Recorder>();
  EXPECT_TRUE(Take().empty());
  engine().EndLifecycleBatch();
  // Ending the batch wakes object by object, parent first: the root gets both its hooks before the
  // child gets its Awake.
  EXPECT_THAT(Take(), ElementsAre("root:Awake", "root:OnEnable", "child:Awake", "child:OnEnable"));
}

TEST_F(LifecycleTest, FindsByTagAndNameAmongActiveObjectsAndKeepsSurvivors) {
  GameObject* a = Make("a");
  a->SetTag("Cat");
  GameObject* b = Make("b");
  b->SetTag("Cat");
  Make("c", &b->transform());
  EXPECT_EQ(engine().FindWithTag("Cat"), a);
  EXPECT_EQ(engine().FindGameObjectsWithTag("Cat").size(), 2u);
  EXPECT_EQ(engine().Find("b/c")->name(), "c");
  // With a switched off, the search by tag passes over it and returns b instead.
  a->SetActive(false);
  EXPECT_EQ(engine().FindWithTag("Cat"), b);

  Ref<GameObject> keep = Make("keep");
  Make("keepChild", &keep->transform());
  DontDestroyOnLoad(keep->transform().GetChild(0)->gameObject());  // marks the root
  engine().DestroySceneObjects();
  EXPECT_TRUE(keep);
  // No frame is run, so the scene's objects go within the call. The two left are keep and its
  // child: marking the child protected the whole tree from its root.
  EXPECT_EQ(engine().ObjectCount(), 2u);
}

}  // namespace
