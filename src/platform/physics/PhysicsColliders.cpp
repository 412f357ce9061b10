// Colliders: which body they join, and their shapes as Box2D fixtures.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsHelpers.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PolygonDecomposition.h"

namespace engine {
namespace physics_detail {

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
    // A reused record still holds its last owner's values, so each field is set again.
    s->impl = this;
    s->body = nullptr;
    s->follower = nullptr;
    s->fixtureCount = 0;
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

// Joins the collider to the nearest enabled body, starting at its own object and going up through
// the parents, and builds its fixtures there. An inactive collider is only detached.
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
      // A body component without a state has not been woken yet; its own enabling resolves this
      // subtree again.
      if (rb && rb != skip && rb->state_ && rb->isActiveAndEnabled()) {
        target = rb->state_;
        break;
      }
    }
  }
  if (!target) {
    // The collider's own body is made once and kept through later moves to other bodies and back.
    if (!s.follower) s.follower = MakeBody(c.transform(), b2_kinematicBody, nullptr);
    target = s.follower;
  }
  // Already on the right body, so the fixtures stay as they are.
  if (s.body == target) return;
  Detach(s);
  // Detach switches this body off, and its transform may have moved since. The pose must be pushed
  // before Rebuild, which measures the shapes relative to the body.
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
    // Inactive colliders that have a record still go through, so they get detached; those without
    // one are passed over and no record is made for them.
    if (c.state_ || c.isActiveAndEnabled()) Resolve(c, skip);
  });
}

void Impl::Detach(ColliderState& s) {
  if (!s.body || Locked()) return;
  BodyState* old = s.body;
  ForEachFixture(s, [old](b2Fixture* f) { old->body->DestroyFixture(f); });
  s.fixtureCount = 0;
  // Swaps in the last entry, so the order of a body's colliders is not kept.
  auto& list = old->colliders;
  auto it = std::find(list.begin(), list.end(), &s);
  if (it != list.end()) {
    *it = list.back();
    list.pop_back();
  }
  s.body = nullptr;
  // The collider's own body is only switched off, ready for reuse. A shared body has lost some
  // fixtures, so its mass is worked out again.
  if (old == s.follower) {
    old->body->SetEnabled(false);
  } else {
    ApplyMass(*old);
  }
}

// Throws away the collider's fixtures and makes new ones from its current fields, placed in the
// body's space. Needs a body; without one nothing happens.
void Impl::Rebuild(ColliderState& s) {
  if (!s.body || Locked()) return;
  b2Body* body = s.body->body;
  ForEachFixture(s, [body](b2Fixture* f) { body->DestroyFixture(f); });
  s.fixtureCount = 0;
  Collider2D& c = *s.owner;
  const Transform& t = c.transform();
  // Maps the collider's local space to the body's. A Box2D pose has no scale, so the object's
  // scale ends up in this map and is baked into the shapes.
  s.relative = Relative(body->GetTransform(), t.localToWorldMatrix());
  s.syncedVersion = t.worldVersion();
  s.shapeDirty = false;
  const Affine2& map = s.relative;
  // The determinant of the map: its size is the change in area, and its sign tells a reflection.
  // Scale (-2, 3) without rotation gives -6, so mirrored.
  float areaScale = map.a.x * map.b.y - map.a.y * map.b.x;
  bool mirrored = areaScale < 0;
  // Scaled to (almost) nothing, as pop-in animations start: no shape, and nothing wrong.
  bool collapsed = !(std::fabs(areaScale) >= 1e-9f);

  b2FixtureDef def;
  // Values loaded from a file do not pass through the setters, so negative or non-finite ones are
  // replaced by the defaults here.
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
      // A circle cannot become an ellipse, so the larger axis wins: radius 0.5 at scale (2, 3)
      // becomes 1.5.
      float scale = std::max(glm::length(map.a), glm::length(map.b));
      float radius = shape.radius * scale;
      Vector2 center = map(shape.center);
      // Written as a negated comparison so that a NaN radius is refused too.
      if (!(radius >= kPolygonWeldDistance) || !std::isfinite(radius) || !std::isfinite(center.x) ||
          !std::isfinite(center.y)) {
        bad = true;
        continue;
      }
      b2CircleShape circle;
      circle.m_p = ToB2(center);
      circle.m_radius = radius;
      def.shape = &circle;
      body->CreateFixture(&def);
      ++s.fixtureCount;
    } else {
      Vector2 pts[kMaxPieceCorners];
      int n = std::min(shape.count, kMaxPieceCorners);
      // Mirroring turns the winding round; reading the corners backwards (3, 2, 1, 0 for a box)
      // turns it back.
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
      body->CreateFixture(&def);
      ++s.fixtureCount;
    }
  }
  // Logged once per record, or an object rebuilt again and again at a bad scale would flood the
  // log.
  if (bad && !collapsed && !s.reportedBadShape) {
    s.reportedBadShape = true;
    Log::Error(Format("{0} on '{1}': a shape is too small or degenerate at this scale and is left out",
                      c.TypeName(), c.name()));
  }
  // Box2D recomputes the body's mass as fixtures with density are added, so a mass set by hand has
  // to be put back. The collider's own kinematic body needs none.
  if (s.body != s.follower) ApplyMass(*s.body);
}

// Only marks the shape; FlushShapes or OverlapPoint does the rebuilding. Without a body no mark is
// needed, as joining one builds from the current fields.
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
  // Comes before FreeBody, so the collider's own body has no colliders left when it goes.
  Detach(*s);
  if (s->follower) FreeBody(s->follower);
  // Filled from the end as in FreeBody; the record may itself be the last, so its index is cleared
  // afterwards.
  ColliderState* last = colliders.back();
  colliders[size_t(s->index)] = last;
  last->index = s->index;
  colliders.pop_back();
  s->owner = nullptr;
  s->index = -1;
  freeColliders.push_back(s);
  // Makes a second call, from the destructor after OnDestroy, find nothing to do.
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
    // Detach sets the fixture count to 0, so a count above 0 also means the body pointer below is
    // not null.
    if (!c.state_ || c.state_->fixtureCount == 0) return;
    ForEachFixture(*c.state_, [](b2Fixture* f) { f->Refilter(); });
    FindPairsNextStep(c.state_->body->body);
  });
}

void Impl::RefilterAll() {
  if (Locked()) return;
  for (ColliderState* s : colliders) {
    ForEachFixture(*s, [](b2Fixture* f) { f->Refilter(); });
    if (s->fixtureCount > 0) FindPairsNextStep(s->body->body);
  }
}

}  // namespace physics_detail
}  // namespace engine
