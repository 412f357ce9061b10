// Trigger events: buffered during the step, delivered after it, once per collider
// pair, to the collider's object and its body's object, with the drop rule.
#include "PhysicsTestSupport.h"

using namespace engine;
using namespace physics_test;

namespace {

// Lets bodies enter trigger colliders, has Recorder components write down what each object hears,
// and compares the logs after whole steps. Handlers may switch off, deactivate or destroy objects
// while events are being delivered, and events still waiting for those objects must then not
// arrive. The remaining tests pin down when an enter event repeats and what a throwing handler
// does to the others.
class TriggerEventsTest : public PhysicsTest {
 protected:
  // A bullet weapon below the origin, flying up.
  Rigidbody2D* Weapon(Vector2 at, float speed) {
    GameObject* w = MakeAt("Weapon", at);
    w->SetTag("Weapon");
    Rigidbody2D* rb = Body(w);
    rb->SetGravityScale(0);
    // At speed 20 the weapon covers 0.4 per step, more than the 0.3 thickness of a piece, so
    // checking end positions alone could miss one.
    rb->SetBullet(true);
    Box(w, {0.1f, 0.3f});
    rb->SetVelocity({0, speed});
    return rb;
  }
};

TEST_F(TriggerEventsTest, BulletThroughThreePiecesOnATurningParentCutsEachOnceInOrder) {
  std::vector<std::string> log;
  GameObject* holder = Make("Holder");
  // The turn keeps the pieces moving through their parent's transform during the flight. Over 30
  // frames, half a second, it is 5 degrees and shifts the top piece sideways by about 0.26, less
  // than its half width of 0.5, so the weapon still meets it.
  holder->AddComponent<Spinner>()->degreesPerSecond = 10;
  for (int i = 1; i <= 3; ++i) {
    GameObject* piece = MakeAt("P" + std::to_string(i), {0, float(i)}, &holder->transform());
    BoxCollider2D* col = Box(piece, {1.0f, 0.3f}, true);
    Recorder* r = Record(piece, log);
    r->selfCollider = col;
    r->switchOffOnTrigger = true;  // a cut piece is gone
  }
  Rigidbody2D* weapon = Weapon({0, -1}, 20);
  std::vector<std::string> weaponLog;
  Record(&weapon->gameObject(), weaponLog);

  Frames(30);

  // The order must follow the flight path, with one line per piece even though switching off
  // happens inside the handler.
  EXPECT_EQ(log, (std::vector<std::string>{"P1<-Weapon", "P2<-Weapon", "P3<-Weapon"}));
  EXPECT_EQ(weaponLog, (std::vector<std::string>{"Weapon<-P1", "Weapon<-P2", "Weapon<-P3"}));
  // The pieces are triggers, so they must not stop the weapon. Unhindered, it reaches about -1 +
  // 20 * 0.5 = 9.
  EXPECT_GT(weapon->transform().position().y, 3.5f);
}

TEST_F(TriggerEventsTest, SwitchingAPieceOffInItsFirstEventDropsItsLaterOnes) {
  // A weapon whose blade and handle (two colliders of one body) enter the same piece in one step.
  for (bool switchOff : {false, true}) {
    SCOPED_TRACE(switchOff ? "piece switches itself off" : "piece stays on");
    std::vector<std::string> log;
    GameObject* piece = MakeAt("Piece", {0, 0});
    Recorder* r = Record(piece, log);
    r->selfCollider = Box(piece, {1.0f, 1.0f}, true);
    r->switchOffOnTrigger = switchOff;

    GameObject* weapon = MakeAt("Weapon", {0, -0.2f});
    Rigidbody2D* rb = Body(weapon);
    rb->SetGravityScale(0);
    Record(weapon, log);
    for (const char* part : {"Blade", "Handle"}) {
      // The positions are in world space. The blade at y = 0 and the handle at y = -0.3 both lie
      // within the piece, which spans -0.5 to 0.5, so one step starts two contacts.
      GameObject* p = MakeAt(part, {0, std::string(part) == "Blade" ? 0.0f : -0.3f}, &weapon->transform());
      Box(p, {0.1f, 0.2f}, true);
      Record(p, log);
    }
    StepOnce();

    int pieceEvents = 0, weaponEvents = 0;
    for (const std::string& line : log) {
      // rfind with position 0 tests whether the line starts with the prefix.
      if (line.rfind("Piece<-", 0) == 0) ++pieceEvents;
      if (line.rfind("Weapon<-", 0) == 0) ++weaponEvents;
    }
    // Each part hears the piece on its own object and on the body's object.
    EXPECT_EQ(pieceEvents, switchOff ? 1 : 2);
    EXPECT_EQ(weaponEvents, switchOff ? 1 : 2);
    // A contact has three hearers: the piece, the part and the weapon that carries the body. Two
    // contacts give 6 lines. When the piece switches itself off, the contact under way still
    // reaches its three hearers, and the second is dropped whole.
    EXPECT_EQ(log.size(), switchOff ? 3u : 6u) << testing::PrintToString(log);

    // The next round uses the same places, so leftovers would add contacts of their own.
    engine().DestroyImmediate(piece);
    engine().DestroyImmediate(weapon);
  }
}

TEST_F(TriggerEventsTest, DestroyedOrDeactivatedInAnEarlierEventIsDropped) {
  // Two pieces entered in one step; whichever hears first takes the other out.
  class Killer : public Component {
   public:
    void OnTriggerEnter2D(Collider2D&) override {
      if (deactivate) {
        target->SetActive(false);
      } else {
        Destroy(target);
      }
    }
    GameObject* target = nullptr;
    bool deactivate = false;
  };
  for (bool deactivate : {false, true}) {
    SCOPED_TRACE(deactivate ? "deactivated" : "destroyed");
    std::vector<std::string> log;
    GameObject* a = MakeAt("A", {0, 0});
    GameObject* b = MakeAt("B", {0, 0});
    for (GameObject* p : {a, b}) {
      Box(p, {1, 1}, true);
      Record(p, log);
      auto* k = p->AddComponent<Killer>();
      // Each piece targets the other, so the outcome does not depend on which contact is delivered
      // first.
      k->target = p == a ? b : a;
      k->deactivate = deactivate;
    }
    GameObject* w = MakeAt("W", {0, 0});
    Body(w)->SetGravityScale(0);
    Box(w, {0.2f, 0.2f}, true);
    Record(w, log);
    // The handlers may have destroyed one of these objects, and a Ref can be tested for that where
    // a raw pointer would dangle.
    std::vector<Ref<GameObject>> all{a, b, w};
    StepOnce();
    // One contact survives, heard by the piece and by W. The other piece's contact must reach
    // neither side.
    ASSERT_EQ(log.size(), 2u) << testing::PrintToString(log);
    // Takes the surviving piece's name from either form of line: "A<-W" gives its first letter,
    // "W<-A" what follows the arrow.
    std::string first = log[0].substr(0, 1) == "W" ? log[0].substr(3) : log[0].substr(0, 1);
    for (const std::string& line : log) {
      EXPECT_TRUE(line == first + "<-W" || line == "W<-" + first) << line;
    }
    Frames(1);
    for (auto& o : all) {
      if (o) engine().DestroyImmediate(o.Get());
    }
  }
}

TEST_F(TriggerEventsTest, StayingInsideDoesNotRepeatAndLeavingThenEnteringDoes) {
  std::vector<std::string> log;
  GameObject* piece = MakeAt("Piece", {0, 0});
  Box(piece, {1, 1}, true);
  Record(piece, log);
  GameObject* w = MakeAt("W", {0, 0});
  Body(w)->SetGravityScale(0);
  // Not a trigger itself: one trigger in the pair is enough for the event.
  Box(w, {0.2f, 0.2f});
  Steps(5);
  EXPECT_EQ(log.size(), 1u);
  w->transform().SetPosition({5, 0, 0});
  // Lets the contact end before the return. Without a step in between, the body would never have
  // been seen outside.
  Steps(2);
  w->transform().SetPosition({0, 0, 0});
  Steps(2);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(TriggerEventsTest, AColliderOfManyPiecesEntersOnce) {
  std::vector<std::string> log;
  GameObject* piece = MakeAt("Piece", {0, 0});
  Box(piece, {4, 4}, true);
  Record(piece, log);
  GameObject* w = MakeAt("U", {-1.5f, -1.5f});
  Body(w)->SetGravityScale(0);
  auto* poly = w->AddComponent<PolygonCollider2D>();
  ASSERT_TRUE(poly->SetPoints(std::vector<Vector2>{{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}}));
  // Guards the point of the test: with a single convex piece, one event would prove nothing.
  ASSERT_GE(poly->pieceCount(), 3);
  Steps(3);
  // The U spans -1.5 to 1.5, well inside the 4 x 4 box, so its convex pieces all touch the
  // trigger, yet the colliders count as one pair.
  EXPECT_EQ(log, (std::vector<std::string>{"Piece<-U"}));
}

TEST_F(TriggerEventsTest, AFailingHandlerIsLoggedAndTheOthersStillHearIt) {
  class Thrower : public Component {
   public:
    void OnTriggerEnter2D(Collider2D&) override { throw std::runtime_error("pan too hot"); }
  };
  testing_support::LogCapture logs;
  std::vector<std::string> log;
  GameObject* piece = MakeAt("Piece", {0, 0});
  Box(piece, {1, 1}, true);
  // Added before the Recorder, so that the throw can come ahead of another handler on the same
  // object.
  piece->AddComponent<Thrower>();
  Record(piece, log);
  GameObject* w = MakeAt("W", {0, 0});
  Body(w)->SetGravityScale(0);
  Box(w, {0.2f, 0.2f});
  Record(w, log);
  StepOnce();
  // One line from the piece's own Recorder and one from W: the exception stops neither the same
  // object's other components nor the other side.
  EXPECT_EQ(log.size(), 2u);
  EXPECT_TRUE(logs.Has("pan too hot"));
  // The log entry names the handler and the object, so a failure can be traced to its source.
  EXPECT_TRUE(logs.Has("OnTriggerEnter2D on 'Piece'"));
}

}  // namespace
