/*
 * Keeps a polygon collider's outlines with the convex pieces they split into, and hands those
 * pieces out through Shape. The data is either shared and read-only, when shared_ is set, or the
 * collider's own: paths_, a list of pieces for each path in pathPieces_, and pieces_, which joins
 * those lists. Edits let go of the shared data, keep the first two lists the same length and end
 * in Rebuild, which refills pieces_ and calls ShapeChanged.
 */
#include "platform/physics/PolygonCollider2D.h"

#include <algorithm>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
// The getters return references, so a bad index needs an empty object that outlives the call.
const std::vector<Vector2> kNoPath;
const ConvexPiece kNoPiece;
}  // namespace

void PolygonCollider2D::UseShapes(std::shared_ptr<const PolygonShapes> shapes) {
  if (!shapes) return;
  shared_ = std::move(shapes);
  paths_.clear();
  pathPieces_.clear();
  pieces_.clear();
  ShapeChanged();
}

// Leaves pieces_ empty, since only the paths and their separate pieces are copied. A caller must
// go on to Rebuild, or the collider has no shapes.
void PolygonCollider2D::Unshare() {
  if (!shared_) return;
  paths_ = shared_->paths;
  pathPieces_ = shared_->pathPieces;
  shared_ = nullptr;
}

void PolygonCollider2D::SetPathCount(int count) {
  Unshare();
  count = std::max(0, count);
  paths_.resize(size_t(count));
  pathPieces_.resize(size_t(count));
  Rebuild();
}

const std::vector<Vector2>& PolygonCollider2D::GetPath(int index) const {
  return (index >= 0 && index < pathCount()) ? Paths()[size_t(index)] : kNoPath;
}

bool PolygonCollider2D::SetPath(int index, std::span<const Vector2> points) {
  if (index < 0) {
    Log::Error(Format("PolygonCollider2D on '{0}': path index {1} refused", name(), index));
    return false;
  }
  std::vector<ConvexPiece> pieces;
  std::string error;
  // Split into a local list before Unshare, so a refused polygon leaves both shared and own data
  // untouched.
  if (!DecomposePolygon(points, pieces, error)) {
    Log::Error(Format("PolygonCollider2D on '{0}': path {1} refused: {2}", name(), index, error));
    return false;
  }
  Unshare();
  // An index past the end fills the gap with empty paths: setting path 4 on a collider with 2
  // makes 5, with 2 and 3 empty.
  if (index >= pathCount()) {
    paths_.resize(size_t(index) + 1);
    pathPieces_.resize(size_t(index) + 1);
  }
  paths_[size_t(index)].assign(points.begin(), points.end());
  pathPieces_[size_t(index)] = std::move(pieces);
  Rebuild();
  return true;
}

bool PolygonCollider2D::SetPaths(std::span<const std::vector<Vector2>> paths) {
  std::vector<std::vector<ConvexPiece>> all(paths.size());
  std::string error;
  for (size_t i = 0; i < paths.size(); ++i) {
    if (!DecomposePolygon(paths[i], all[i], error)) {
      Log::Error(Format("PolygonCollider2D on '{0}': path {1} refused: {2}", name(), i, error));
      return false;
    }
  }
  // Unshare's copy would be wasted here, as both lists are replaced whole.
  shared_ = nullptr;
  paths_.assign(paths.begin(), paths.end());
  pathPieces_ = std::move(all);
  Rebuild();
  return true;
}

bool PolygonCollider2D::SetPoints(std::span<const Vector2> points) {
  std::vector<std::vector<Vector2>> one{std::vector<Vector2>(points.begin(), points.end())};
  return SetPaths(one);
}

void PolygonCollider2D::GetWorldPath(int index, std::vector<Vector2>& out) const {
  out.clear();
  const Transform& t = transform();
  for (const Vector2& p : GetPath(index)) {
    // The offset is added in local space, so scale and rotation act on it too: point (1, 0) with
    // offset (0, 2) under a scale of 2 lands at (2, 4) from the origin of the transform.
    Vector2 local = p + offset();
    out.emplace_back(t.TransformPoint(Vector3(local, 0.0f)));
  }
}

std::vector<Vector2> PolygonCollider2D::GetWorldPath(int index) const {
  std::vector<Vector2> out;
  GetWorldPath(index, out);
  return out;
}

const ConvexPiece& PolygonCollider2D::GetPiece(int index) const {
  return (index >= 0 && index < pieceCount()) ? Pieces()[size_t(index)] : kNoPiece;
}

void PolygonCollider2D::GetWorldPiece(int index, std::vector<Vector2>& out) const {
  out.clear();
  const Transform& t = transform();
  for (const Vector2& p : GetPiece(index)) {
    Vector2 local = p + offset();
    out.emplace_back(t.TransformPoint(Vector3(local, 0.0f)));
  }
}

Collider2D::LocalShape PolygonCollider2D::Shape(int index) const {
  LocalShape s;
  const ConvexPiece& piece = GetPiece(index);
  s.count = std::min(int(piece.size()), kMaxPieceCorners);
  for (int i = 0; i < s.count; ++i) s.points[i] = piece[size_t(i)] + offset();
  return s;
}

// Splitting comes first, so the pieces exist by the time the base class enables the collider.
void PolygonCollider2D::OnEnable() {
  SplitStalePaths();
  Collider2D::OnEnable();
}

// Paths set by a file or copied from a template have no pieces yet.
void PolygonCollider2D::SplitStalePaths() {
  // Differing lengths are the sign of unsplit paths: a file that fills paths_ with 2 outlines
  // leaves pathPieces_ at 0. Shared shapes come already split.
  if (shared_ || pathPieces_.size() == paths_.size()) return;
  pathPieces_.assign(paths_.size(), {});
  std::string error;
  for (size_t i = 0; i < paths_.size(); ++i) {
    if (paths_[i].empty()) continue;
    if (!DecomposePolygon(paths_[i], pathPieces_[i], error)) {
      Log::Error(Format("PolygonCollider2D on '{0}': path {1} left out: {2}", name(), i, error));
      // Emptied rather than erased, so later paths keep their index and the two lists stay equally
      // long, which also stops a second try at the next enable.
      paths_[i].clear();
    }
  }
  Rebuild();
}

void PolygonCollider2D::Rebuild() {
  pieces_.clear();
  for (auto& list : pathPieces_) pieces_.insert(pieces_.end(), list.begin(), list.end());
  ShapeChanged();
}

}  // namespace engine
