#pragma once
// Small helpers shared by the physics subsystem's files.
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/physics/PhysicsInternal.h"

namespace engine::physics_detail {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
// Placement changes smaller than this do not rebuild a collider's shapes.
constexpr float kShapeTolerance = 1e-4f;

inline void PoseOf(const Transform& t, b2Vec2& position, float& angle) {
  Vector3 p = t.position();
  Vector3 x = t.rotation() * Vector3(1, 0, 0);
  position.Set(p.x, p.y);
  angle = (std::fabs(x.x) + std::fabs(x.y) > 1e-6f) ? std::atan2(x.y, x.x) : 0.0f;
}

// Collider space -> body space: the body's inverse frame applied to the
// collider's world matrix, straight from the body's rotation (no trigonometry).
inline Affine2 Relative(const b2Transform& xf, const glm::mat4& world) {
  float c = xf.q.c, s = xf.q.s;
  auto unrotate = [c, s](float x, float y) { return Vector2(c * x + s * y, -s * x + c * y); };
  Affine2 r;
  r.a = unrotate(world[0][0], world[0][1]);
  r.b = unrotate(world[1][0], world[1][1]);
  r.t = unrotate(world[3][0] - xf.p.x, world[3][1] - xf.p.y);
  return r;
}

inline bool Near(const Affine2& x, const Affine2& y) {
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

}  // namespace engine::physics_detail
