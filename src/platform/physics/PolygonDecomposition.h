#pragma once
// Splitting a simple polygon (any winding, possibly concave) into convex pieces
// small enough for the physics engine, and the checks every piece must pass.
#include <span>
#include <string>
#include <vector>

#include "platform/core/Transform.h"

namespace engine {

// Box2D polygons hold at most 8 corners.
constexpr int kMaxPieceCorners = 8;
// Corners closer than this are one corner (Box2D welds points under 0.0025).
constexpr float kPolygonWeldDistance = 0.005f;
// Pieces with a smaller area cannot be given a centroid.
constexpr float kMinPolygonArea = 1e-5f;

using ConvexPiece = std::vector<Vector2>;

// Signed area: positive for counter-clockwise corners.
float SignedArea(std::span<const Vector2> polygon);

// True when `piece` is a counter-clockwise convex polygon of 3..8 corners, no two
// corners closer than the weld distance, and an area the physics engine accepts.
bool IsValidConvexPiece(std::span<const Vector2> piece);

// Splits `polygon` into disjoint counter-clockwise convex pieces of at most
// kMaxPieceCorners corners covering it. Returns false and says why in `error`
// (fewer than 3 distinct corners, zero area, crossing edges, non-finite values).
bool DecomposePolygon(std::span<const Vector2> polygon, std::vector<ConvexPiece>& pieces, std::string& error);

}  // namespace engine
