/*
 * Keeps a box's side lengths and turns them into one four-cornered convex piece, centred on the
 * collider's offset. A new size only marks the shape as changed; the corners are worked out when
 * the fixtures are rebuilt.
 */
#include "platform/physics/BoxCollider2D.h"

#include <cmath>

#include "platform/core/Log.h"

namespace engine {

void BoxCollider2D::SetSize(const Vector2& size) {
  if (!std::isfinite(size.x) || !std::isfinite(size.y) || size.x <= 0 || size.y <= 0) {
    Log::Error(Format("BoxCollider2D on '{0}': size ({1}, {2}) refused, both sides must be above 0", name(),
                      size.x, size.y));
    return;
  }
  size_ = size;
  ShapeChanged();
}

Collider2D::LocalShape BoxCollider2D::Shape(int) const {
  LocalShape s;
  Vector2 h = size_ * 0.5f;
  Vector2 o = offset();
  s.count = 4;
  // Counter-clockwise from the lower left: size (2, 1) at offset (1, 0) gives (0, -0.5), (2,
  // -0.5), (2, 0.5), (0, 0.5).
  s.points[0] = o + Vector2(-h.x, -h.y);
  s.points[1] = o + Vector2(h.x, -h.y);
  s.points[2] = o + Vector2(h.x, h.y);
  s.points[3] = o + Vector2(-h.x, h.y);
  return s;
}

}  // namespace engine
