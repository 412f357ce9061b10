#pragma once
// A collider made of one or more simple polygons (paths), each split into
// convex pieces of at most 8 corners. Points are in the object's local space.
#include <memory>
#include <span>
#include <vector>

#include "platform/physics/Collider2D.h"
#include "platform/physics/PolygonDecomposition.h"
#include "platform/physics/PolygonShapeCache.h"

namespace engine {

class PolygonCollider2D final : public Collider2D {
 public:
  // Paths from a file are split when the collider comes alive; bad ones are logged and left out.
  static void Describe(Fields<PolygonCollider2D>& f) {
    DescribeCollider(f);
    f.Field("paths", &PolygonCollider2D::paths_);
  }

  int pathCount() const { return int(Paths().size()); }
  // Fewer paths drops the last ones; more adds empty ones.
  void SetPathCount(int count);
  const std::vector<Vector2>& GetPath(int index) const;
  // Any simple polygon, concave or not, either winding. A polygon that cannot be
  // split (too few corners, no area, crossing edges) is refused with a logged
  // error and the collider keeps its previous shape.
  bool SetPath(int index, std::span<const Vector2> points);
  // Replaces every path at once; nothing changes unless all are valid.
  bool SetPaths(std::span<const std::vector<Vector2>> paths);
  bool SetPoints(std::span<const Vector2> points);  // a single path
  // Takes outlines split once and shared (PolygonShapeCache) instead of paths of its own;
  // changing a path later makes them its own again.
  void UseShapes(std::shared_ptr<const PolygonShapes> shapes);

  // A path's corners in world space, from the current transform (no physics step needed).
  std::vector<Vector2> GetWorldPath(int index) const;
  void GetWorldPath(int index, std::vector<Vector2>& out) const;

  // The convex pieces the paths were split into (local space, counter-clockwise).
  int pieceCount() const { return int(Pieces().size()); }
  const ConvexPiece& GetPiece(int index) const;
  void GetWorldPiece(int index, std::vector<Vector2>& out) const;

  // Splits paths a file gave it now rather than when it comes alive (for an object made ahead).
  void SplitPaths() { SplitStalePaths(); }

  int ShapeCount() const override { return pieceCount(); }
  LocalShape Shape(int index) const override;
  void OnEnable() override;

 private:
  const std::vector<std::vector<Vector2>>& Paths() const { return shared_ ? shared_->paths : paths_; }
  const std::vector<ConvexPiece>& Pieces() const { return shared_ ? shared_->pieces : pieces_; }
  void Unshare();
  void Rebuild();
  void SplitStalePaths();
  std::vector<std::vector<Vector2>> paths_;
  std::vector<std::vector<ConvexPiece>> pathPieces_;
  std::vector<ConvexPiece> pieces_;
  std::shared_ptr<const PolygonShapes> shared_;
};

}  // namespace engine
