/*
 * Owns the Box2D world and runs its fixed step. FixedStep leads to Impl::Step, which pushes moved
 * transforms into bodies, steps the world, writes the results back and then delivers the queued
 * contacts. The synced values in each BodyState link the two copies: they tell a transform moved
 * from outside from one that the last write-back moved.
 */
#include "platform/physics/PhysicsSystem.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsHelpers.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine {

using namespace physics_detail;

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
  // The Box2D bodies need no destroying here: the world member is torn down after this
  // destructor's body and takes them with it.
  for (BodyState* b : bodies) {
    if (b->rigidbody) b->rigidbody->state_ = nullptr;
    delete b;
  }
  for (BodyState* b : freeBodies) delete b;
  for (ColliderState* s : freeColliders) delete s;
}

void Impl::Reserve(int moreBodies, int moreColliders) {
  constexpr size_t kCollidersABody = 4;  // room a reserved body starts with
  for (int i = 0; i < moreBodies; ++i) {
    auto* b = new BodyState;
    b->colliders.reserve(kCollidersABody);
    freeBodies.push_back(b);
  }
  for (int i = 0; i < moreColliders; ++i) freeColliders.push_back(new ColliderState);
  // Each list gets room for used and free states together, so moving a state between them does not
  // reallocate. With 10 in use and 5 free, both get room for 15.
  size_t allBodies = bodies.size() + freeBodies.size();
  size_t allColliders = colliders.size() + freeColliders.size();
  bodies.reserve(allBodies);
  freeBodies.reserve(allBodies);
  colliders.reserve(allColliders);
  freeColliders.reserve(allColliders);
}

// --- steps -----------------------------------------------------------------

void Impl::SyncBeforeStep() {
  // Bodies go first, because the collider check below measures against the body's pose. Against a
  // stale pose, a collider that merely moved along with its body would look displaced and be
  // rebuilt.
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
    // Only the change in angle is applied, about the world z axis, so any tilt about x or y
    // survives. From a synced 0.5 to 0.7 the transform turns by 0.2.
    Quaternion q = glm::angleAxis(angle - b->syncedAngle, Vector3(0, 0, 1)) * t.rotation();
    t.SetPositionAndRotation(Vector3(p.x, p.y, z), q);
    // Read after the write, so the next SyncBeforeStep does not take this move for an outside one
    // and push it back into the body.
    b->syncedVersion = t.worldVersion();
    b->syncedPosition = p;
    b->syncedAngle = angle;
  }
}

void Impl::Step(float seconds) {
  SyncBeforeStep();
  world.Step(seconds, kVelocityIterations, kPositionIterations);
  // Counted before delivery, so a handler that reads stepCount finds this step included.
  ++steps;
  WriteBack();
  Deliver();
}

}  // namespace physics_detail
}  // namespace engine
