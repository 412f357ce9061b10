// Contacts: the layer filter, buffering during the step, delivery after it.
#include <algorithm>
#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsHelpers.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PolygonDecomposition.h"

namespace engine {
namespace physics_detail {

// Both layers must allow the pair. For layers 3 and 5 that takes bit 5 of masks[3] and bit 3 of
// masks[5], and clearing either one keeps them apart. A layer serves as index and as shift count,
// so it must lie in 0..31. A fixture with no collider state meets everything.
bool Impl::ShouldCollide(b2Fixture* a, b2Fixture* b) {
  ColliderState* ca = ColliderOf(a);
  ColliderState* cb = ColliderOf(b);
  if (!ca || !cb) return true;
  int la = ca->owner->gameObject().layer();
  int lb = cb->owner->gameObject().layer();
  return ((masks[la] >> lb) & 1u) && ((masks[lb] >> la) & 1u);
}

// Box2D calls this in the middle of a step, with the world locked, so it only queues a copy of
// what Deliver will need. The contact's own data may have changed by then.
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
    // The contact now beginning already counts as touching, so it finds itself once. With a box on
    // two pieces of one polygon, the first contact counts 1 and is queued; the second counts 2 and
    // returns.
    if (((x == ca && y == cb) || (x == cb && y == ca)) && ++touching > 1) return;
  }
  PendingContact& e = events.emplace_back();
  e.a.Reset(ca->owner);
  e.b.Reset(cb->owner);
  e.trigger = fa->IsSensor() || fb->IsSensor();
  e.pointCount = 0;
  // Sensors get no manifold, so for a trigger both velocities are measured at the centre of mass
  // of A's body.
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
  // Measured at the contact point, so spin counts as well as travel, and read now because the
  // solver goes on to change both velocities.
  e.velocityA = fa->GetBody()->GetLinearVelocityFromWorldPoint(at);
  e.velocityB = fb->GetBody()->GetLinearVelocityFromWorldPoint(at);
}

bool Impl::IsLive(const Collider2D* c) {
  if (!c || !c->isActiveAndEnabled() || c->IsDestroyPending() || !c->state_ || !c->state_->body) return false;
  // A destroy pending on an ancestor rules the collider out too, so the walk goes up to the root.
  for (const Transform* t = &c->transform(); t; t = t->parent()) {
    if (t->gameObject().IsDestroyPending()) return false;
  }
  return true;
}

void Impl::Deliver() {
  // Handlers run outside the step: they may change the world freely.
  size_t count = events.size();
  for (size_t i = 0; i < count; ++i) {
    // DeliverSide takes the entry by reference while handlers run, so it gets a copy that does not
    // depend on the events list.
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
  // A collider on a child of its body's object is heard by both objects. When collider and body
  // share one object, the second slot stays null so nothing is heard twice.
  if (Rigidbody2D* rb = self->attachedRigidbody(); rb && &rb->gameObject() != targets[0]) targets[1] = &rb->gameObject();
  // Held as refs because a handler on the first target may destroy the second.
  Ref<GameObject> targetRefs[2] = {targets[0], targets[1]};

  for (int t = 0; t < 2; ++t) {
    GameObject* target = targetRefs[t].Get();
    self = selfRef.Get();
    Collider2D* other = otherRef.Get();
    if (!target || !target->activeInHierarchy() || !self || !other) continue;

    // Filled afresh for each target, since handlers on the first may have changed which rigidbody
    // a collider belongs to.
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
      // The other's motion as seen from self: with self at (2, 0) and other at (-1, 0), self's
      // side gets (-3, 0) and the other's side (3, 0).
      collision.relativeVelocity = FromB2(vOther - vSelf);
      collision.contactCount = e.pointCount;
      // The stored normal runs from a to b, and each side is given the one pointing towards
      // itself. For a ball a resting on a floor b it is (0, -1), so the ball gets (0, 1).
      Vector2 normal = FromB2(sideA ? -e.normal : e.normal);
      for (int k = 0; k < e.pointCount; ++k) {
        collision.contacts[k].point = FromB2(e.points[k]);
        collision.contacts[k].normal = normal;
        collision.contacts[k].separation = e.separations[k];
      }
    }
    // Every component of the object hears it, enabled or not (so a handler can enable one).
    for (size_t k = 0; k < target->components().size(); ++k) {
      // The last handler may have destroyed the target or a collider, and `collision` and `other`
      // are plain pointers. This ends the whole side, second target included.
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
