/*
 * Keeps a circle's radius and hands it out with the offset as a single round shape, unscaled; the
 * object's scale comes in when the fixtures are built.
 */
#include "platform/physics/CircleCollider2D.h"

#include <cmath>

#include "platform/core/Log.h"

namespace engine {

void CircleCollider2D::SetRadius(float radius) {
  if (!std::isfinite(radius) || radius <= 0) {
    Log::Error(Format("CircleCollider2D on '{0}': radius {1} refused, it must be above 0", name(), radius));
    return;
  }
  radius_ = radius;
  ShapeChanged();
}

Collider2D::LocalShape CircleCollider2D::Shape(int) const {
  LocalShape s;
  s.circle = true;
  s.center = offset();
  s.radius = radius_;
  return s;
}

}  // namespace engine
