#include "platform/physics/PhysicsSystem.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PolygonDecomposition.h"

namespace engine {

using namespace physics_detail;

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Placement changes smaller than this do not rebuild a collider's shapes.
constexpr float kShapeTolerance = 1e-4f;

void PoseOf(const Transform& t, b2Vec2& position, float& angle) {
  Vector3 p = t.position();
  Vector3 x = t.rotation() * Vector3(1, 0, 0);
  position.Set(p.x, p.y);
  angle = (std::fabs(x.x) + std::fabs(x.y) > 1e-6f) ? std::atan2(x.y, x.x) : 0.0f;
}

// Collider space -> body space: the body's inverse frame applied to the
// collider's world matrix, straight from the body's rotation (no trigonometry).
Affine2 Relative(const b2Transform& xf, const glm::mat4& world) {
  float c = xf.q.c, s = xf.q.s;
  auto unrotate = [c, s](float x, float y) { return Vector2(c * x + s * y, -s * x + c * y); };
  Affine2 r;
  r.a = unrotate(world[0][0], world[0][1]);
  r.b = unrotate(world[1][0], world[1][1]);
  r.t = unrotate(world[3][0] - xf.p.x, world[3][1] - xf.p.y);
  return r;
}

bool Near(const Affine2& x, const Affine2& y) {
  auto near = [](const Vector2& p, const Vector2& q) {
    return std::fabs(p.x - q.x) <= kShapeTolerance && std::fabs(p.y - q.y) <= kShapeTolerance;
  };
  return near(x.a, y.a) && near(x.b, y.b) && near(x.t, y.t);
}

template <typename F>
void ForEachCollider(Transform& t, F&& f) {
  GameObject& o = t.gameObject();
  for (size_t i = 0; i < o.components().size(); ++i) {
    if (auto* c = dynamic_cast<Collider2D*>(o.components()[i].get())) f(*c);
  }
  for (size_t i = 0; i < t.children().size(); ++i) ForEachCollider(*t.children()[i], f);
}

}  // namespace

// --- the system ------------------------------------------------------------

PhysicsSystem::PhysicsSystem() : impl_(std::make_unique<Impl>()) {}
PhysicsSystem::~PhysicsSystem() = default;

PhysicsSystem& PhysicsSystem::Of(Engine& engine) {
  if (auto* s = engine.GetSystem<PhysicsSystem>()) return *s;
  return engine.AddSystem<PhysicsSystem>();
}

void PhysicsSystem::FixedStep(float step) { impl_->Step(step); }

void PhysicsSystem::OnObjectChanged(GameObject& object) {
  impl_->ResolveSubtree(object.transform());
  impl_->RefilterSubtree(object.transform());
}

int64_t PhysicsSystem::stepCount() const { return impl_->steps; }

namespace physics_detail {

Impl& CurrentImpl() { return PhysicsSystem::Of(Engine::Current()).impl(); }

Impl::Impl() : world(b2Vec2(0.0f, -9.81f)) {
  world.SetContactListener(this);
  world.SetContactFilter(this);
  std::fill(std::begin(masks), std::end(masks), ~0u);
  events.reserve(64);
}

Impl::~Impl() {
  // Components that outlive the world forget it.
  for (ColliderState* s : colliders) {
    s->owner->state_ = nullptr;
    delete s;
  }
  for (BodyState* b : bodies) {
    if (b->rigidbody) b->rigidbody->state_ = nullptr;
    delete b;
  }
  for (BodyState* b : freeBodies) delete b;
  for (ColliderState* s : freeColliders) delete s;
}

// --- bodies ----------------------------------------------------------------

BodyState* Impl::MakeBody(Transform& transform, b2BodyType type, Rigidbody2D* rigidbody) {
  BodyState* state;
  if (!freeBodies.empty()) {
    state = freeBodies.back();
    freeBodies.pop_back();
  } else {
    state = new BodyState;
  }
  state->impl = this;
  state->rigidbody = rigidbody;
  state->transform = &transform;
  b2BodyDef def;
  def.type = type;
  PoseOf(transform, def.position, def.angle);
  def.userData.pointer = reinterpret_cast<uintptr_t>(state);
  state->body = world.CreateBody(&def);
  state->index = int(bodies.size());
  bodies.push_back(state);
  PushPose(*state);
  return state;
}

void Impl::FreeBody(BodyState* state) {
  while (!state->colliders.empty()) Detach(*state->colliders.back());
  world.DestroyBody(state->body);
  BodyState* last = bodies.back();
  bodies[size_t(state->index)] = last;
  last->index = state->index;
  bodies.pop_back();
  state->body = nullptr;
  state->rigidbody = nullptr;
  state->transform = nullptr;
  state->colliders.clear();
  state->index = -1;
  freeBodies.push_back(state);
}

void Impl::PushPose(BodyState& state) {
  b2Vec2 p;
  float angle;
  PoseOf(*state.transform, p, angle);
  state.body->SetTransform(p, angle);
  // Moved by hand: kinematic bodies wake so contacts see them; a sleeping dynamic body stays asleep.
  if (state.body->GetType() == b2_kinematicBody) state.body->SetAwake(true);
  state.syncedVersion = state.transform->worldVersion();
  state.syncedPosition = p;
  state.syncedAngle = angle;
}

void Impl::ApplyMass(BodyState& state) {
  Rigidbody2D* rb = state.rigidbody;
  if (!rb || state.body->GetType() != b2_dynamicBody) return;
  state.body->ResetMassData();
  if (rb->useAutoMass_) return;
  b2MassData md;
  state.body->GetMassData(&md);
  float ratio = md.mass > 0 ? rb->mass_ / md.mass : 1.0f;
  md.I *= ratio;
  md.mass = rb->mass_;
  state.body->SetMassData(&md);
}

// Values a file put straight into the fields are checked here, before Box2D sees them.
void Impl::SanitizeBody(Rigidbody2D& rb, float& value, float fallback, float min, const char* what) {
  if (std::isfinite(value) && value >= min) return;
  Log::Error(Format("Rigidbody2D on '{0}': {1} {2} refused, using {3}", rb.name(), what, value, fallback));
  value = fallback;
}

void Impl::ApplySettings(Rigidbody2D& rb) {
  BodyState* s = rb.state_;
  if (!s || Locked()) return;
  SanitizeBody(rb, rb.mass_, 1.0f, 1e-6f, "mass");
  SanitizeBody(rb, rb.gravityScale_, 1.0f, -1e6f, "gravity scale");
  SanitizeBody(rb, rb.drag_, 0.0f, 0.0f, "drag");
  SanitizeBody(rb, rb.angularDrag_, 0.05f, 0.0f, "angular drag");
  if (rb.type_ != RigidbodyType2D::Dynamic && rb.type_ != RigidbodyType2D::Kinematic &&
      rb.type_ != RigidbodyType2D::Static) {
    Log::Error(Format("Rigidbody2D on '{0}': unknown body type {1}, using Dynamic", rb.name(), int(rb.type_)));
    rb.type_ = RigidbodyType2D::Dynamic;
  }
  b2Body* body = s->body;
  b2BodyType type = rb.type_ == RigidbodyType2D::Dynamic     ? b2_dynamicBody
                    : rb.type_ == RigidbodyType2D::Kinematic ? b2_kinematicBody
                                                             : b2_staticBody;
  if (body->GetType() != type) body->SetType(type);
  body->SetGravityScale(rb.gravityScale_);
  body->SetLinearDamping(rb.drag_);
  body->SetAngularDamping(rb.angularDrag_);
  body->SetBullet(rb.bullet_);
  body->SetFixedRotation(rb.freezeRotation_);
  bool enabled = rb.simulated_ && rb.isActiveAndEnabled();
  if (body->IsEnabled() != enabled) body->SetEnabled(enabled);
  ApplyMass(*s);
}

void Impl::RigidbodyEnabled(Rigidbody2D& rb) {
  if (Locked()) return;
  bool fresh = !rb.state_;
  if (fresh) rb.state_ = MakeBody(rb.transform(), b2_dynamicBody, &rb);
  ApplySettings(rb);
  PushPose(*rb.state_);
  if (fresh) {
    rb.state_->body->SetLinearVelocity(ToB2(rb.velocity_));
    rb.state_->body->SetAngularVelocity(glm::radians(rb.angularVelocity_));
  }
  ResolveSubtree(rb.transform());
}

void Impl::RigidbodyDisabled(Rigidbody2D& rb) {
  BodyState* s = rb.state_;
  if (!s || Locked()) return;
  if (s->body->IsEnabled()) s->body->SetEnabled(false);
  // Its colliders move to the next body up the tree, or to their own.
  while (!s->colliders.empty()) {
    ColliderState* c = s->colliders.back();
    Resolve(*c->owner, &rb);
    if (c->body == s) Detach(*c);
  }
}

void Impl::RigidbodyDestroyed(Rigidbody2D& rb) {
  if (!rb.state_) return;
  RigidbodyDisabled(rb);
  FreeBody(rb.state_);
  rb.state_ = nullptr;
}

// --- colliders -------------------------------------------------------------

ColliderState& Impl::StateOf(Collider2D& c) {
  if (!c.state_) {
    ColliderState* s;
    if (!freeColliders.empty()) {
      s = freeColliders.back();
      freeColliders.pop_back();
    } else {
      s = new ColliderState;
    }
    s->impl = this;
    s->body = nullptr;
    s->follower = nullptr;
    s->fixtures.clear();
    s->relative = Affine2{};
    s->shapeDirty = false;
    s->syncedVersion = 0;
    s->reportedBadShape = false;
    s->owner = &c;
    s->index = int(colliders.size());
    colliders.push_back(s);
    c.state_ = s;
  }
  return *c.state_;
}

void Impl::Resolve(Collider2D& c, const Rigidbody2D* skip) {
  if (Locked()) return;
  ColliderState& s = StateOf(c);
  if (!c.isActiveAndEnabled()) {
    Detach(s);
    return;
  }
  BodyState* target = nullptr;
  for (Transform* t = &c.transform(); t && !target; t = t->parent()) {
    const auto& comps = t->gameObject().components();
    for (size_t i = 0; i < comps.size(); ++i) {
      auto* rb = dynamic_cast<Rigidbody2D*>(comps[i].get());
      if (rb && rb != skip && rb->state_ && rb->isActiveAndEnabled()) {
        target = rb->state_;
        break;
      }
    }
  }
  if (!target) {
    if (!s.follower) s.follower = MakeBody(c.transform(), b2_kinematicBody, nullptr);
    target = s.follower;
  }
  if (s.body == target) return;
  Detach(s);
  if (target == s.follower) {
    target->body->SetEnabled(true);
    PushPose(*target);
  }
  s.body = target;
  target->colliders.push_back(&s);
  Rebuild(s);
}

void Impl::ResolveSubtree(Transform& t, const Rigidbody2D* skip) {
  ForEachCollider(t, [this, skip](Collider2D& c) {
    if (c.state_ || c.isActiveAndEnabled()) Resolve(c, skip);
  });
}

void Impl::Detach(ColliderState& s) {
  if (!s.body || Locked()) return;
  BodyState* old = s.body;
  for (b2Fixture* f : s.fixtures) old->body->DestroyFixture(f);
  s.fixtures.clear();
  auto& list = old->colliders;
  auto it = std::find(list.begin(), list.end(), &s);
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
  s.body = nullptr;
  if (old == s.follower) {
    old->body->SetEnabled(false);
  } else {
    ApplyMass(*old);
  }
}

void Impl::Rebuild(ColliderState& s) {
  if (!s.body || Locked()) return;
  b2Body* body = s.body->body;
  for (b2Fixture* f : s.fixtures) body->DestroyFixture(f);
  s.fixtures.clear();
  Collider2D& c = *s.owner;
  const Transform& t = c.transform();
  s.relative = Relative(body->GetTransform(), t.localToWorldMatrix());
  s.syncedVersion = t.worldVersion();
  s.shapeDirty = false;
  const Affine2& map = s.relative;
  bool mirrored = (map.a.x * map.b.y - map.a.y * map.b.x) < 0;

  b2FixtureDef def;
  auto nonNegative = [](float v, float fallback) { return std::isfinite(v) && v >= 0 ? v : fallback; };
  def.density = nonNegative(c.density_, 1.0f);
  def.friction = nonNegative(c.friction_, 0.4f);
  def.restitution = nonNegative(c.bounciness_, 0.0f);
  def.isSensor = c.isTrigger_;
  def.userData.pointer = reinterpret_cast<uintptr_t>(&s);
  bool bad = false;
  int count = c.ShapeCount();
  for (int i = 0; i < count; ++i) {
    Collider2D::LocalShape shape = c.Shape(i);
    if (shape.circle) {
      float scale = std::max(glm::length(map.a), glm::length(map.b));
      float radius = shape.radius * scale;
      Vector2 center = map(shape.center);
      if (!(radius >= kPolygonWeldDistance) || !std::isfinite(radius) || !std::isfinite(center.x) ||
          !std::isfinite(center.y)) {
        bad = true;
        continue;
      }
      b2CircleShape circle;
      circle.m_p = ToB2(center);
      circle.m_radius = radius;
      def.shape = &circle;
      s.fixtures.push_back(body->CreateFixture(&def));
    } else {
      Vector2 pts[kMaxPieceCorners];
      int n = std::min(shape.count, kMaxPieceCorners);
      for (int k = 0; k < n; ++k) pts[k] = map(shape.points[mirrored ? n - 1 - k : k]);
      if (!IsValidConvexPiece(std::span<const Vector2>(pts, size_t(n)))) {
        bad = true;
        continue;
      }
      b2Vec2 verts[kMaxPieceCorners];
      for (int k = 0; k < n; ++k) verts[k] = ToB2(pts[k]);
      b2PolygonShape poly;
      poly.Set(verts, n);
      def.shape = &poly;
      s.fixtures.push_back(body->CreateFixture(&def));
    }
  }
  if (bad && !s.reportedBadShape) {
    s.reportedBadShape = true;
    Log::Error(Format("{0} on '{1}': a shape is too small or degenerate at this scale and is left out",
                      c.TypeName(), c.name()));
  }
  if (s.body != s.follower) ApplyMass(*s.body);
}

void Impl::ShapeChanged(ColliderState& s) {
  // Setters often come in a row (size, then density, then trigger): build once.
  if (s.body) s.shapeDirty = true;
}

void Impl::FlushShapes(BodyState& body) {
  for (size_t i = 0; i < body.colliders.size(); ++i) {
    if (body.colliders[i]->shapeDirty) Rebuild(*body.colliders[i]);
  }
}

void Impl::ColliderDestroyed(Collider2D& c) {
  ColliderState* s = c.state_;
  if (!s || Locked()) return;
  Detach(*s);
  if (s->follower) FreeBody(s->follower);
  ColliderState* last = colliders.back();
  colliders[size_t(s->index)] = last;
  last->index = s->index;
  colliders.pop_back();
  s->owner = nullptr;
  s->index = -1;
  freeColliders.push_back(s);
  c.state_ = nullptr;
}

namespace {
// Box2D looks for new pairs at the start of a step only after a body moved:
// "moving" one in place makes a filter change count at the very next step.
void FindPairsNextStep(b2Body* body) { body->SetTransform(body->GetPosition(), body->GetAngle()); }
}  // namespace

void Impl::RefilterSubtree(Transform& t) {
  if (Locked()) return;
  ForEachCollider(t, [](Collider2D& c) {
    if (!c.state_ || c.state_->fixtures.empty()) return;
    for (b2Fixture* f : c.state_->fixtures) f->Refilter();
    FindPairsNextStep(c.state_->body->body);
  });
}

void Impl::RefilterAll() {
  if (Locked()) return;
  for (ColliderState* s : colliders) {
    for (b2Fixture* f : s->fixtures) f->Refilter();
    if (!s->fixtures.empty()) FindPairsNextStep(s->body->body);
  }
}

// --- steps -----------------------------------------------------------------

void Impl::SyncBeforeStep() {
  for (BodyState* b : bodies) {
    if (b->body->IsEnabled() && b->transform->worldVersion() != b->syncedVersion) PushPose(*b);
  }
  for (ColliderState* s : colliders) {
    if (!s->body) continue;
    const Transform& t = s->owner->transform();
    uint64_t version = t.worldVersion();
    if (version == s->syncedVersion && !s->shapeDirty) continue;
    s->syncedVersion = version;
    if (s->shapeDirty || !Near(Relative(s->body->body->GetTransform(), t.localToWorldMatrix()), s->relative))
      Rebuild(*s);
  }
}

void Impl::WriteBack() {
  for (BodyState* b : bodies) {
    b2Body* body = b->body;
    if (!b->rigidbody || !body->IsEnabled() || body->GetType() == b2_staticBody || !body->IsAwake()) continue;
    const b2Vec2& p = body->GetPosition();
    float angle = body->GetAngle();
    if (p == b->syncedPosition && angle == b->syncedAngle) continue;
    Transform& t = *b->transform;
    float z = t.position().z;
    Quaternion q = glm::angleAxis(angle - b->syncedAngle, Vector3(0, 0, 1)) * t.rotation();
    t.SetPositionAndRotation(Vector3(p.x, p.y, z), q);
    b->syncedVersion = t.worldVersion();
    b->syncedPosition = p;
    b->syncedAngle = angle;
  }
}

void Impl::Step(float seconds) {
  SyncBeforeStep();
  world.Step(seconds, kVelocityIterations, kPositionIterations);
  ++steps;
  WriteBack();
  Deliver();
}

bool Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  ColliderState* ca = ColliderOf(a);
  ColliderState* cb = ColliderOf(b);
  if (!ca || !cb) return true;
  int la = ca->owner->gameObject().layer();
  int lb = cb->owner->gameObject().layer();
  return ((masks[la] >> lb) & 1u) && ((masks[lb] >> la) & 1u);
}

void Impl::BeginContact(b2Contact* contact) {
  b2Fixture* fa = contact->GetFixtureA();
  b2Fixture* fb = contact->GetFixtureB();
  ColliderState* ca = ColliderOf(fa);
  ColliderState* cb = ColliderOf(fb);
  if (!ca || !cb || ca == cb) return;
  // Colliders made of several pieces touch once, whatever number of pieces meet.
  int touching = 0;
  for (b2ContactEdge* e = fa->GetBody()->GetContactList(); e; e = e->next) {
    b2Contact* other = e->contact;
    if (!other->IsTouching()) continue;
    ColliderState* x = ColliderOf(other->GetFixtureA());
    ColliderState* y = ColliderOf(other->GetFixtureB());
    if (((x == ca && y == cb) || (x == cb && y == ca)) && ++touching > 1) return;
  }
  PendingContact& e = events.emplace_back();
  e.a.Reset(ca->owner);
  e.b.Reset(cb->owner);
  e.trigger = fa->IsSensor() || fb->IsSensor();
  e.pointCount = 0;
  b2Vec2 at = fa->GetBody()->GetWorldCenter();
  if (!e.trigger) {
    b2WorldManifold wm;
    contact->GetWorldManifold(&wm);
    e.pointCount = std::clamp(contact->GetManifold()->pointCount, 0, 2);
    for (int i = 0; i < e.pointCount; ++i) {
      e.points[i] = wm.points[i];
      e.separations[i] = wm.separations[i];
    }
    e.normal = wm.normal;
    if (e.pointCount > 0) at = wm.points[0];
  }
  e.velocityA = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
  e.velocityB = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
}

bool Impl::IsLive(const Collider2D* c) {
  if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending() || !c->state_ || !c->state_->body) return false;
  for (const Transform* t = &c->transform(); t; t = t->parent()) {
    if (t->gameObject().IsDestroyPending()) return false;
  }
  return true;
}

void Impl::Deliver() {
  // Handlers run outside the step: they may change the world freely.
  size_t count = events.size();
  for (size_t i = 0; i < count; ++i) {
    PendingContact e = events[i];
    // A collider switched off or destroyed by an earlier event drops this one.
    if (!IsLive(e.a.Get()) || !IsLive(e.b.Get())) continue;
    DeliverSide(e, true);
    DeliverSide(e, false);
  }
  events.clear();
}

void Impl::DeliverSide(const PendingContact& e, bool sideA) {
  const Ref<Collider2D>& selfRef = sideA ? e.a : e.b;
  const Ref<Collider2D>& otherRef = sideA ? e.b : e.a;
  Collider2D* self = selfRef.Get();
  if (!self || !otherRef) return;
  GameObject* targets[2] = {&self->gameObject(), nullptr};
  if (Rigidbody2D* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
  Ref<GameObject> targetRefs[2] = {targets[0], targets[1]};

  for (int t = 0; t < 2; ++t) {
    GameObject* target = targetRefs[t].Get();
    self = selfRef.Get();
    Collider2D* other = otherRef.Get();
    if (!target || !target->activeInHierarchy() || !self || !other) continue;

    Collision2D collision;
    if (!e.trigger) {
      collision.collider = other;
      collision.otherCollider = self;
      collision.rigidbody = other->attachedRigidbody();
      collision.otherRigidbody = self->attachedRigidbody();
      collision.gameObject = collision.rigidbody ? &collision.rigidbody->gameObject() : &other->gameObject();
      collision.transform = &collision.gameObject->transform();
      b2Vec2 vSelf = sideA ? e.velocityA : e.velocityB;
      b2Vec2 vOther = sideA ? e.velocityB : e.velocityA;
      collision.relativeVelocity = FromB2(vOther - vSelf);
      collision.contactCount = e.pointCount;
      Vector2 normal = FromB2(sideA ? -e.normal : e.normal);
      for (int k = 0; k < e.pointCount; ++k) {
        collision.contacts[k].point = FromB2(e.points[k]);
        collision.contacts[k].normal = normal;
        collision.contacts[k].separation = e.separations[k];
      }
    }
    // Every component of the object hears it, enabled or not (so a handler can enable one).
    for (size_t k = 0; k < target->components().size(); ++k) {
      if (!targetRefs[t] || !otherRef || !selfRef) return;
      Component* comp = target->components()[k].get();
      if (e.trigger) {
        Engine::Guard(comp, "OnTriggerEnter2D", [comp, other] { comp->OnTriggerEnter2D(*other); });
      } else {
        Engine::Guard(comp, "OnCollisionEnter2D", [comp, &collision] { comp->OnCollisionEnter2D(collision); });
      }
    }
  }
}

}  // namespace physics_detail
}  // namespace engine
