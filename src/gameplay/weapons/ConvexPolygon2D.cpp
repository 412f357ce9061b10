/*
 * Computes the overlap of two convex polygons and the area of a polygon. GetIntersectionOfPolygons
 * gathers the corners of each polygon that lie inside the other, adds the points where edges
 * cross, and sorts them by angle into a new polygon. The inputs are never changed, and no overlap
 * gives an empty polygon with area 0.
 */
#include "gameplay/weapons/ConvexPolygon2D.h"

#include <algorithm>
#include <cmath>

namespace {
bool IsEqual(double a, double b) { return std::fabs(a - b) < GeometryHelper::EquityTolerance; }

// One point can turn up both as an inside corner and as an edge crossing, often from several edge
// pairs. Keeping it once stops repeats from pulling the mean point towards it.
void AddPoint(std::vector<glm::vec2>& pool, const glm::vec2& p) {
  for (const glm::vec2& q : pool) {
    if (IsEqual(q.x, p.x) && IsEqual(q.y, p.y)) return;
  }
  pool.push_back(p);
}
}  // namespace

float ConvexPolygon2D::SignedPolygonArea() const {
  size_t n = _corners.size();
  if (n == 0) return 0;
  double sum = 0;
  for (size_t i = 0; i < n; ++i) {
    const glm::vec2& a = _corners[i];
    const glm::vec2& b = _corners[(i + 1) % n];
    // Adds the signed area between each edge and the x axis. For the square (0,0), (1,0), (1,1),
    // (0,1) only the top edge counts: (0-1)*(1+1)/2 = -1, and fabs makes it 1, so the corner
    // direction does not matter.
    sum += double(b.x - a.x) * double(b.y + a.y) / 2.0;
  }
  return float(std::fabs(sum));
}

bool GeometryHelper::IsPointInsidePoly(const glm::vec2& point, const ConvexPolygon2D& poly) {
  const auto& c = poly.Corners();
  bool inside = false;
  size_t n = c.size();
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    // Counts the edges crossed by a ray going right from the point; an odd count means inside. An
    // edge passes the first test only if its ends lie on different sides of point.y, so the
    // division never meets a level edge.
    if ((c[i].y > point.y) != (c[j].y > point.y) &&
        point.x < (c[j].x - c[i].x) * (point.y - c[i].y) / (c[j].y - c[i].y) + c[i].x) {
      inside = !inside;
    }
  }
  return inside;
}

bool GeometryHelper::GetIntersectionPoint(const glm::vec2& l1p1, const glm::vec2& l1p2, const glm::vec2& l2p1,
                                          const glm::vec2& l2p2, glm::vec2& out) {
  // Each line is written as a*x + b*y = c and the pair is solved by determinants. For (0,0)-(2,2)
  // and (0,2)-(2,0), det is -8 and both x and y come out as -8/-8 = 1.
  double a1 = l1p2.y - l1p1.y, b1 = l1p1.x - l1p2.x, c1 = a1 * l1p1.x + b1 * l1p1.y;
  double a2 = l2p2.y - l2p1.y, b2 = l2p1.x - l2p2.x, c2 = a2 * l2p1.x + b2 * l2p1.y;
  double det = a1 * b2 - a2 * b1;
  if (IsEqual(det, 0)) return false;  // parallel
  double x = (b2 * c1 - b1 * c2) / det;
  double y = (a1 * c2 - a2 * c1) / det;
  // The solution belongs to the endless lines, so it must also lie within both segments. The
  // tolerance matters for upright or level segments, whose range has no width.
  auto within = [](double v, double e1, double e2) {
    double lo = std::min(e1, e2), hi = std::max(e1, e2);
    return (lo < v || IsEqual(lo, v)) && (v < hi || IsEqual(v, hi));
  };
  if (!within(x, l1p1.x, l1p2.x) || !within(y, l1p1.y, l1p2.y) || !within(x, l2p1.x, l2p2.x) ||
      !within(y, l2p1.y, l2p2.y))
    return false;
  out = {float(x), float(y)};
  return true;
}

ConvexPolygon2D GeometryHelper::GetIntersectionOfPolygons(const ConvexPolygon2D& poly1,
                                                          const ConvexPolygon2D& poly2) const {
  std::vector<glm::vec2> pool;
  for (const glm::vec2& p : poly1.Corners())
    if (IsPointInsidePoly(p, poly2)) AddPoint(pool, p);
  for (const glm::vec2& p : poly2.Corners())
    if (IsPointInsidePoly(p, poly1)) AddPoint(pool, p);
  const auto& c1 = poly1.Corners();
  const auto& c2 = poly2.Corners();
  for (size_t i = 0; i < c1.size(); ++i) {
    const glm::vec2& a = c1[i];
    const glm::vec2& b = c1[(i + 1) % c1.size()];
    for (size_t j = 0; j < c2.size(); ++j) {
      glm::vec2 hit;
      if (GetIntersectionPoint(a, b, c2[j], c2[(j + 1) % c2.size()], hit)) AddPoint(pool, hit);
    }
  }
  if (pool.empty()) return {};
  glm::vec2 mean(0.0f);
  for (auto& p : pool) mean += p;
  mean /= float(pool.size());
  // The mean of points on a convex shape lies within it, so rising angles around it give the
  // corners in order. Polygons that merely touch may leave one or two points, whose area is 0.
  std::sort(pool.begin(), pool.end(), [&mean](const glm::vec2& a, const glm::vec2& b) {
    return std::atan2(a.y - mean.y, a.x - mean.x) < std::atan2(b.y - mean.y, b.x - mean.x);
  });
  return ConvexPolygon2D(std::move(pool));
}
