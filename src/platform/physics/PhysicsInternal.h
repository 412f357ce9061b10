#pragma once
// Inside the physics subsystem only: the Box2D world and the state kept for
// each body and collider. Never included by public headers.
#include <box2d/box2d.h>

#include <cstdint>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/Rigidbody2D.h"

namespace engine::physics_detail {

struct ColliderState;

struct Impl;

// A 2D affine map p -> a p.x + b p.y + t: collider space to body space.
struct Affine2 {
  Vector2 a{1, 0}, b{0, 1}, t{0, 0};
  Vector2 operator()(const Vector2& p) const { return a * p.x + b * p.y + t; }
};

struct BodyState {
  b2Body* body = nullptr;
  Rigidbody2D* rigidbody = nullptr;  // null: the engine-made body of one collider
  Transform* transform = nullptr;
  uint64_t syncedVersion = 0;        // transform version the body last agreed with
  b2Vec2 syncedPosition{0, 0};
  float syncedAngle = 0;
  std::vector<ColliderState*> colliders;
  Impl* impl = nullptr;
  int index = -1;                    // in Impl::bodies
};

struct ColliderState {
  Impl* impl = nullptr;
  Collider2D* owner = nullptr;
  BodyState* body = nullptr;      // where the fixtures are
  BodyState* follower = nullptr;  // the engine-made body, kept for reuse
  int fixtureCount = 0;            // its fixtures on body->body (see ForEachFixture)
  Affine2 relative;               // collider space -> body space when the fixtures were made
  uint64_t syncedVersion = 0;
  bool shapeDirty = false;        // settings changed: rebuilt before the next step or query
  bool reportedBadShape = false;
  int index = -1;                 // in Impl::colliders
};

struct PendingContact {
  Ref<Collider2D> a, b;
  bool trigger = false;
  int pointCount = 0;
  b2Vec2 points[2];
  float separations[2] = {0, 0};
  b2Vec2 normal{0, 0};  // from a to b
  b2Vec2 velocityA{0, 0}, velocityB{0, 0};
};

struct Impl final : b2ContactListener, b2ContactFilter {
  Impl();
  ~Impl() override;

  b2World world;
  uint32_t masks[32];
  std::vector<BodyState*> bodies;
  std::vector<ColliderState*> colliders;
  std::vector<PendingContact> events;
  // Freed states are kept for reuse (their lists keep their capacity): making and
  // unmaking bodies in steady play does not touch the heap.
  std::vector<BodyState*> freeBodies;
  std::vector<ColliderState*> freeColliders;
  int64_t steps = 0;

  // This many more free states for bodies and colliders, and room in every list for them.
  void Reserve(int moreBodies, int moreColliders);

  // Bodies.
  BodyState* MakeBody(Transform& transform, b2BodyType type, Rigidbody2D* rigidbody);
  void FreeBody(BodyState* state);
  void PushPose(BodyState& state);
  void ApplyMass(BodyState& state);
  void RigidbodyEnabled(Rigidbody2D& rb);
  void RigidbodyDisabled(Rigidbody2D& rb);
  void RigidbodyDestroyed(Rigidbody2D& rb);
  void ApplySettings(Rigidbody2D& rb);
  static void SanitizeBody(Rigidbody2D& rb, float& value, float fallback, float min, const char* what);

  // Colliders.
  ColliderState& StateOf(Collider2D& c);
  void Resolve(Collider2D& c, const Rigidbody2D* skip = nullptr);
  void ResolveSubtree(Transform& t, const Rigidbody2D* skip = nullptr);
  void Detach(ColliderState& s);
  void Rebuild(ColliderState& s);
  void ShapeChanged(ColliderState& s);
  // Rebuilds what changed since, so queries see the current shapes.
  void FlushShapes(BodyState& body);
  void ColliderDestroyed(Collider2D& c);
  void RefilterSubtree(Transform& t);
  void RefilterAll();

  // Steps.
  void Step(float seconds);
  void SyncBeforeStep();
  void WriteBack();
  void Deliver();
  void DeliverSide(const PendingContact& e, bool sideA);
  static bool IsLive(const Collider2D* c);

  bool ShouldCollide(b2Fixture* a, b2Fixture* b) override;
  void BeginContact(b2Contact* contact) override;

  // Refuses to touch the world while Box2D is inside a step.
  bool Locked() const { return world.IsLocked(); }
};

inline ColliderState* ColliderOf(b2Fixture* f) {
  return reinterpret_cast<ColliderState*>(f->GetUserData().pointer);
}
// Calls `f` with each fixture of the collider. They are found on its body by their
// user data: a collider keeps no list of its own that a new shape could grow.
template <typename F>
void ForEachFixture(const ColliderState& s, F f) {
  if (!s.body || s.fixtureCount == 0) return;
  for (b2Fixture* x = s.body->body->GetFixtureList(); x;) {
    b2Fixture* next = x->GetNext();  // `f` may destroy it
    if (ColliderOf(x) == &s) f(x);
    x = next;
  }
}

inline b2Vec2 ToB2(const Vector2& v) { return {v.x, v.y}; }
inline Vector2 FromB2(const b2Vec2& v) { return {v.x, v.y}; }

// The impl of the running engine's physics (made on first use).
Impl& CurrentImpl();

}  // namespace engine::physics_detail
