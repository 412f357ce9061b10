// Bodies: made for Rigidbody2D components and for colliders without one.
#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/physics/PhysicsHelpers.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/physics/PolygonDecomposition.h"

namespace engine {
namespace physics_detail {

// --- bodies ----------------------------------------------------------------

BodyState* Impl::MakeBody(Transform& transform, b2BodyType type, Rigidbody2D* rigidbody) {
  // States given back by FreeBody are used first, so the heap is needed only when none is spare.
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
  // The state's own slot in `bodies`, which lets FreeBody remove it without a search.
  state->index = int(bodies.size());
  bodies.push_back(state);
  // The definition already holds the pose; this also records it as the one last synced.
  PushPose(*state);
  return state;
}

// Colliders are detached before the body goes, since Box2D destroys a body's fixtures along with
// it and their states would still count them.
void Impl::FreeBody(BodyState* state) {
  while (!state->colliders.empty()) Detach(*state->colliders.back());
  world.DestroyBody(state->body);
  // The last state takes over the freed slot, so the order of `bodies` is not kept. The state may
  // itself be the last one, which is why its index is set to -1 only afterwards.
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
  // Records the transform version and pose on which body and transform now agree.
  state.syncedVersion = state.transform->worldVersion();
  state.syncedPosition = p;
  state.syncedAngle = angle;
}

void Impl::ApplyMass(BodyState& state) {
  Rigidbody2D* rb = state.rigidbody;
  if (!rb || state.body->GetType() != b2_dynamicBody) return;
  // Works the mass out afresh from the fixtures' densities, which also discards a mass set earlier
  // by hand.
  state.body->ResetMassData();
  if (rb->useAutoMass_) return;
  b2MassData md;
  state.body->GetMassData(&md);
  // Inertia grows in step with mass: fixtures weighing 2 with inertia 0.5 and a wanted mass of 6
  // give a ratio of 3 and inertia 1.5. Fixtures that weigh nothing leave the inertia as it is.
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
  // Negative scales are let through, so a body can fall against gravity.
  SanitizeBody(rb, rb.gravityScale_, 1.0f, -1e6f, "gravity scale");
  SanitizeBody(rb, rb.drag_, 0.0f, 0.0f, "drag");
  SanitizeBody(rb, rb.angularDrag_, 0.05f, 0.0f, "angular drag");
  // A number cast to the enum can lie outside its three values.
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
  // Last on purpose: in Box2D, changing the type or the fixed rotation recomputes the mass and
  // would overwrite one set by hand.
  ApplyMass(*s);
}

void Impl::RigidbodyEnabled(Rigidbody2D& rb) {
  if (Locked()) return;
  bool fresh = !rb.state_;
  // Made dynamic at first; ApplySettings gives it the component's real type right after.
  if (fresh) rb.state_ = MakeBody(rb.transform(), b2_dynamicBody, &rb);
  ApplySettings(rb);
  PushPose(*rb.state_);
  // The stored velocities start a new body only; one that is switched on again is not reset to
  // them. They come after ApplySettings because Box2D ignores velocities on a static body. The
  // angular one is kept in degrees: 180 becomes about 3.14.
  if (fresh) {
    rb.state_->body->SetLinearVelocity(ToB2(rb.velocity_));
    rb.state_->body->SetAngularVelocity(glm::radians(rb.angularVelocity_));
  }
  // Colliders on this object and below it may now have this body as their nearest.
  ResolveSubtree(rb.transform());
}

void Impl::RigidbodyDisabled(Rigidbody2D& rb) {
  BodyState* s = rb.state_;
  if (!s || Locked()) return;
  if (s->body->IsEnabled()) s->body->SetEnabled(false);
  // Its colliders move to the next body up the tree, or to their own.
  while (!s->colliders.empty()) {
    ColliderState* c = s->colliders.back();
    // The body is skipped by name, as the component may still report itself enabled while it is
    // being switched off.
    Resolve(*c->owner, &rb);
    // Makes sure the list gets shorter on each turn, or the loop would not end.
    if (c->body == s) Detach(*c);
  }
}

void Impl::RigidbodyDestroyed(Rigidbody2D& rb) {
  if (!rb.state_) return;
  // Moves the colliders to other bodies first, so they live on when this one is freed.
  RigidbodyDisabled(rb);
  FreeBody(rb.state_);
  rb.state_ = nullptr;
}

}  // namespace physics_detail
}  // namespace engine
