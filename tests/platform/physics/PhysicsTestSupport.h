#pragma once
// Small helpers shared by the physics tests.
#include <string>
#include <vector>

#include "fixtures/TestSupport.h"
#include "platform/Physics.h"

namespace physics_test {

// Writes every contact its object hears into a shared log as "receiver<-other".
class Recorder : public engine::Component {
 public:
  void OnTriggerEnter2D(engine::Collider2D& other) override {
    if (log) log->push_back(name() + "<-" + other.name());
    if (switchOffOnTrigger && selfCollider) selfCollider->SetEnabled(false);
  }
  void OnCollisionEnter2D(engine::Collision2D& collision) override {
    if (log) log->push_back(name() + "<-" + collision.collider->name());
    last = collision;
    ++collisions;
  }
  std::vector<std::string>* log = nullptr;
  engine::Collider2D* selfCollider = nullptr;
  bool switchOffOnTrigger = false;
  engine::Collision2D last;
  int collisions = 0;
};

// Turns its object about z at a fixed speed, through the transform.
class Spinner : public engine::Component {
 public:
  void Update() override { transform().Rotate({0, 0, degreesPerSecond * engine::Time::deltaTime()}); }
  float degreesPerSecond = 90;
};

class PhysicsTest : public testing_support::EngineTest {
 protected:
  // Runs frames until exactly one more physics step has happened.
  void StepOnce() {
    int64_t before = engine::Physics2D::stepCount();
    while (engine::Physics2D::stepCount() == before) engine().Frame();
    ASSERT_EQ(engine::Physics2D::stepCount(), before + 1);
  }
  void Steps(int n) {
    for (int i = 0; i < n; ++i) StepOnce();
  }
  engine::GameObject* MakeAt(const std::string& name, engine::Vector2 at, engine::Transform* parent = nullptr) {
    engine::GameObject* o = Make(name, parent);
    o->transform().SetPosition({at.x, at.y, 0});
    return o;
  }
  engine::Rigidbody2D* Body(engine::GameObject* o, engine::RigidbodyType2D type = engine::RigidbodyType2D::Dynamic) {
    auto* rb = o->AddComponent<engine::Rigidbody2D>();
    rb->SetBodyType(type);
    return rb;
  }
  engine::BoxCollider2D* Box(engine::GameObject* o, engine::Vector2 size, bool trigger = false) {
    auto* box = o->AddComponent<engine::BoxCollider2D>();
    box->SetSize(size);
    box->SetIsTrigger(trigger);
    return box;
  }
  Recorder* Record(engine::GameObject* o, std::vector<std::string>& log) {
    auto* r = o->AddComponent<Recorder>();
    r->log = &log;
    return r;
  }
};

}  // namespace physics_test
