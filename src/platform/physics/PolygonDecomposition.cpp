/*
 * Turns an arbitrary outline into convex counter-clockwise pieces for the physics engine.
 * DecomposePolygon drives the steps in a fixed order: clean the corners, orient them, reject
 * crossing edges, cut ears into triangles, merge triangles greedily, then clean and check each
 * piece. Orientation has to come before triangulation, because the ear test reads a positive Cross
 * as a convex corner. Until the last step a piece is a Ring of indices into the cleaned corners,
 * so shared edges are matched by exact integers instead of by comparing floats.
 */
#include "platform/physics/PolygonDecomposition.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// Twice the signed area of triangle abc, positive for a left turn. For (0,0), (1,0), (1,1) it is
// 1*1 - 0*1 = 1.
float Cross(const Vector2& a, const Vector2& b, const Vector2& c) {
  return (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
}

// A turn this small relative to the edge lengths counts as straight.
bool IsStraight(const Vector2& a, const Vector2& b, const Vector2& c) {
  // The cross product is both edge lengths times the sine of the turn, so scaling by them makes
  // the limit depend on the angle and not on the polygon's size.
  float scale = glm::length(b - a) * glm::length(c - b);
  return std::fabs(Cross(a, b, c)) <= 1e-6f * scale;
}

bool PointInTriangle(const Vector2& p, const Vector2& a, const Vector2& b, const Vector2& c) {
  // Holds only for a counter-clockwise abc. Points on an edge count as inside, so a corner that
  // merely touches a candidate ear blocks it.
  return Cross(a, b, p) >= 0 && Cross(b, c, p) >= 0 && Cross(c, a, p) >= 0;
}

bool SegmentsCross(const Vector2& a, const Vector2& b, const Vector2& c, const Vector2& d) {
  float d1 = Cross(c, d, a), d2 = Cross(c, d, b), d3 = Cross(a, b, c), d4 = Cross(a, b, d);
  // A proper crossing: each segment's ends lie strictly on opposite sides of the other.
  if (((d1 > 0 && d2 < 0) || (d1 < 0 && d2 > 0)) && ((d3 > 0 && d4 < 0) || (d3 < 0 && d4 > 0))) return true;
  auto onSegment = [](const Vector2& p, const Vector2& q, const Vector2& r) {
    return std::min(p.x, q.x) <= r.x && r.x <= std::max(p.x, q.x) && std::min(p.y, q.y) <= r.y &&
           r.y <= std::max(p.y, q.y);
  };
  // A zero means the point is on the other segment's line; the box test then tells whether it lies
  // within that segment. This catches touching and overlapping edges.
  if (d1 == 0 && onSegment(c, d, a)) return true;
  if (d2 == 0 && onSegment(c, d, b)) return true;
  if (d3 == 0 && onSegment(a, b, c)) return true;
  if (d4 == 0 && onSegment(a, b, d)) return true;
  return false;
}

// Drops repeated and straight-through corners (a closed ring).
std::vector<Vector2> Clean(std::span<const Vector2> in) {
  std::vector<Vector2> pts;
  for (const Vector2& p : in) {
    // Measured from the last kept corner, not the last input one. With x at 0, 0.003 and 0.006 the
    // second is dropped and the third stays, being 0.006 from the first.
    if (!pts.empty() && glm::length(p - pts.back()) < kPolygonWeldDistance) continue;
    pts.push_back(p);
  }
  while (pts.size() > 1 && glm::length(pts.front() - pts.back()) < kPolygonWeldDistance) pts.pop_back();
  bool changed = true;
  while (changed && pts.size() >= 3) {
    changed = false;
    for (size_t i = 0; i < pts.size() && pts.size() >= 3; ++i) {
      // Adding the size before subtracting keeps the unsigned index from wrapping below zero at i
      // = 0.
      const Vector2& a = pts[(i + pts.size() - 1) % pts.size()];
      const Vector2& c = pts[(i + 1) % pts.size()];
      if (IsStraight(a, pts[i], c)) {
        pts.erase(pts.begin() + long(i));
        changed = true;
        // The erase invalidates a and c and gives the neighbours new turns, so the scan starts
        // over. A fully straight outline ends with two corners, which callers must check for.
        break;
      }
    }
  }
  return pts;
}

bool IsSimple(const std::vector<Vector2>& p) {
  size_t n = p.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      // Edges i and j are neighbours when they share a corner.
      if (j == i + 1 || (i == 0 && j == n - 1)) continue;
      if (SegmentsCross(p[i], p[(i + 1) % n], p[j], p[(j + 1) % n])) return false;
    }
  }
  return true;
}

using Ring = std::vector<int>;

// Ear clipping: cuts off one convex corner at a time while no other remaining corner lies in its
// triangle. Needs counter-clockwise corners and at least three of them; n corners give n - 2
// triangles.
bool Triangulate(const std::vector<Vector2>& p, std::vector<Ring>& triangles) {
  std::vector<int> left(p.size());
  for (size_t i = 0; i < p.size(); ++i) left[i] = int(i);
  while (left.size() > 3) {
    size_t n = left.size();
    bool clipped = false;
    for (size_t i = 0; i < n; ++i) {
      int a = left[(i + n - 1) % n], b = left[i], c = left[(i + 1) % n];
      if (Cross(p[a], p[b], p[c]) <= 0) continue;  // reflex or straight: not an ear
      bool empty = true;
      for (int k : left) {
        if (k == a || k == b || k == c) continue;
        if (PointInTriangle(p[k], p[a], p[b], p[c])) {
          empty = false;
          break;
        }
      }
      if (!empty) continue;
      triangles.push_back({a, b, c});
      // Only b goes; a and c stay and the cut between them becomes an edge of the remaining ring.
      left.erase(left.begin() + long(i));
      clipped = true;
      break;
    }
    // A full pass without an ear would repeat forever, so give up. Triangles already pushed stay
    // in the output.
    if (!clipped) return false;
  }
  triangles.push_back(left);
  return true;
}

bool ConvexRing(const std::vector<Vector2>& p, const Ring& r) {
  size_t n = r.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2& a = p[size_t(r[i])];
    const Vector2& b = p[size_t(r[(i + 1) % n])];
    const Vector2& c = p[size_t(r[(i + 2) % n])];
    // Straight corners are tolerated here because merging can create them, and so are right turns
    // within the rounding limit.
    if (Cross(a, b, c) < 0 && !IsStraight(a, b, c)) return false;
  }
  return true;
}

// Joins two rings along a shared edge when the result stays convex and small.
bool TryMerge(const std::vector<Vector2>& p, const Ring& x, const Ring& y, Ring& out) {
  size_t nx = x.size(), ny = y.size();
  for (size_t i = 0; i < nx; ++i) {
    int u = x[i], v = x[(i + 1) % nx];
    for (size_t j = 0; j < ny; ++j) {
      // Both rings run counter-clockwise, so a shared edge appears as u,v in one and v,u in the
      // other. For {0,1,2} and {0,2,3} the match is u = 2, v = 0, and the result is {0,1,2,3}.
      if (y[j] != v || y[(j + 1) % ny] != u) continue;
      out.clear();
      // v, then x's corners after v up to u, then y's corners after u up to (not including) v.
      for (size_t k = 0; k < nx; ++k) out.push_back(x[(i + 1 + k) % nx]);
      for (size_t k = 2; k < ny; ++k) out.push_back(y[(j + k) % ny]);
      if (ConvexRing(p, out)) {
        // Straight corners do not count against the limit: they are dropped below.
        int corners = 0;
        for (size_t k = 0; k < out.size(); ++k) {
          if (!IsStraight(p[size_t(out[(k + out.size() - 1) % out.size()])], p[size_t(out[k])],
                          p[size_t(out[(k + 1) % out.size()])]))
            ++corners;
        }
        if (corners <= kMaxPieceCorners) return true;
      }
      // The first shared edge found decides. On false, out may hold the rejected ring, so it is
      // meaningful only on true.
      return false;
    }
  }
  return false;
}

}  // namespace

float SignedArea(std::span<const Vector2> polygon) {
  double sum = 0;
  size_t n = polygon.size();
  for (size_t i = 0; i < n; ++i) {
    const Vector2& a = polygon[i];
    const Vector2& b = polygon[(i + 1) % n];
    // Shoelace sum, kept in double to limit cancellation when corners are far from the origin. A
    // unit square sums to 2 and so has area 1.
    sum += double(a.x) * b.y - double(b.x) * a.y;
  }
  return float(sum * 0.5);
}

bool IsValidConvexPiece(std::span<const Vector2> piece) {
  size_t n = piece.size();
  if (n < 3 || n > size_t(kMaxPieceCorners)) return false;
  for (const Vector2& v : piece) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return false;
  }
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = i + 1; j < n; ++j) {
      if (glm::length(piece[i] - piece[j]) < kPolygonWeldDistance) return false;
    }
    // Stricter than ConvexRing: even an exactly straight corner fails, which is why pieces go
    // through Clean before this check.
    if (Cross(piece[i], piece[(i + 1) % n], piece[(i + 2) % n]) <= 0) return false;
  }
  return SignedArea(piece) >= kMinPolygonArea;
}

bool DecomposePolygon(std::span<const Vector2> polygon, std::vector<ConvexPiece>& pieces, std::string& error) {
  pieces.clear();
  // Must precede Clean, since comparisons with NaN are false and would let such corners slip past
  // the distance tests.
  for (const Vector2& v : polygon) {
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) {
      error = "the polygon has a corner that is not a finite number";
      return false;
    }
  }
  std::vector<Vector2> p = Clean(polygon);
  if (p.size() < 3) {
    error = "the polygon has fewer than 3 distinct corners";
    return false;
  }
  float area = SignedArea(p);
  if (std::fabs(area) < kMinPolygonArea) {
    error = "the polygon has no area";
    return false;
  }
  if (area < 0) std::reverse(p.begin(), p.end());
  if (!IsSimple(p)) {
    error = "the polygon's edges cross each other";
    return false;
  }
  std::vector<Ring> rings;
  if (!Triangulate(p, rings)) {
    error = "the polygon could not be split into convex pieces";
    return false;
  }
  // Hertel-Mehlhorn: merge neighbours while the union stays convex.
  Ring merged;
  // Each merge restarts the search, as the grown ring has new neighbours to try. It ends because
  // every merge removes one ring.
  for (bool again = true; again;) {
    again = false;
    for (size_t i = 0; i < rings.size() && !again; ++i) {
      for (size_t j = i + 1; j < rings.size(); ++j) {
        if (TryMerge(p, rings[i], rings[j], merged)) {
          rings[i] = merged;
          // j is greater than i, so the erase does not move the ring just stored at i.
          rings.erase(rings.begin() + long(j));
          again = true;
          break;
        }
      }
    }
  }
  for (const Ring& r : rings) {
    ConvexPiece piece;
    for (int k : r) piece.push_back(p[size_t(k)]);
    // Removes the straight corners that TryMerge left out of its count, so the size limit holds
    // for the final piece.
    piece = Clean(piece);
    // Slivers left by the triangulation carry no area worth keeping.
    if (piece.size() < 3 || SignedArea(piece) < kMinPolygonArea) continue;
    if (!IsValidConvexPiece(piece)) {
      error = "the polygon has a part too thin for the physics engine";
      // One bad part fails the whole polygon; callers never receive a partial set.
      pieces.clear();
      return false;
    }
    pieces.push_back(std::move(piece));
  }
  if (pieces.empty()) {
    error = "the polygon has no area";
    return false;
  }
  return true;
}

}  // namespace engine
