#pragma once
// What a body contact tells each side: seen from the receiver, `collider` and
// `rigidbody` are the other side's, `otherCollider` and `otherRigidbody` its own.
// Valid during the OnCollisionEnter2D call only.
#include "platform/core/Transform.h"

namespace engine {

class Collider2D;
class Rigidbody2D;
class GameObject;

struct ContactPoint2D {
  Vector2 point{0.0f};
  Vector2 normal{0.0f};  // points from the other collider towards the receiver
  float separation = 0;
};

struct Collision2D {
  Collider2D* collider = nullptr;
  Collider2D* otherCollider = nullptr;
  Rigidbody2D* rigidbody = nullptr;       // null when the other collider has no body of its own
  Rigidbody2D* otherRigidbody = nullptr;
  GameObject* gameObject = nullptr;       // the other body's object (or the other collider's)
  Transform* transform = nullptr;
  Vector2 relativeVelocity{0.0f};         // the other side's velocity minus the receiver's
  int contactCount = 0;
  ContactPoint2D contacts[2];

  const ContactPoint2D& GetContact(int index) const { return contacts[index < 0 ? 0 : (index > 1 ? 1 : index)]; }
};

}  // namespace engine
