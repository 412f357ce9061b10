#pragma once
// A convex polygon with its corners in world space, in order.
#include <glm/vec2.hpp>
#include <vector>

class ConvexPolygon2D {
 public:
  ConvexPolygon2D() = default;
  explicit ConvexPolygon2D(std::vector<glm::vec2> corners) : _corners(std::move(corners)) {}

  const std::vector<glm::vec2>& Corners() const { return _corners; }
  // The absolute area; 0 for an empty polygon.
  float SignedPolygonArea() const;

 private:
  std::vector<glm::vec2> _corners;
};

// Overlap of convex polygons: the corners of each inside the other and the edge
// crossings, ordered by angle around their mean point.
class GeometryHelper {
 public:
  static constexpr double EquityTolerance = 0.000000001;

  ConvexPolygon2D GetIntersectionOfPolygons(const ConvexPolygon2D& poly1, const ConvexPolygon2D& poly2) const;
  static bool IsPointInsidePoly(const glm::vec2& point, const ConvexPolygon2D& poly);
  // The crossing point of two segments, when they meet.
  static bool GetIntersectionPoint(const glm::vec2& l1p1, const glm::vec2& l1p2, const glm::vec2& l2p1,
                                   const glm::vec2& l2p2, glm::vec2& out);
};
