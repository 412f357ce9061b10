/*
 * Stores the convex pieces of a set of outlines under source, pivot and scale, and hands them out
 * as shared read-only objects. Make does not look for an existing entry itself; that is what Find
 * is for.
 */
#include "platform/physics/PolygonShapeCache.h"

#include "platform/core/Engine.h"
#include "platform/core/Instances.h"

namespace engine {

PolygonShapeCache& PolygonShapeCache::Current() {
  return Engine::Current().instances().Own<PolygonShapeCache>([] { return std::make_unique<PolygonShapeCache>(); });
}

std::shared_ptr<const PolygonShapes> PolygonShapeCache::Find(const Key& key) const {
  auto it = kept_.find(key);
  return it == kept_.end() ? nullptr : it->second;
}

std::shared_ptr<const PolygonShapes> PolygonShapeCache::Make(const Key& key,
                                                             std::span<const std::vector<Vector2>> paths,
                                                             std::string& error) {
  auto shapes = std::make_shared<PolygonShapes>();
  shapes->paths.assign(paths.begin(), paths.end());
  shapes->pathPieces.resize(paths.size());
  for (size_t i = 0; i < paths.size(); ++i) {
    // Returns before the map is touched, so a failed split is not remembered.
    if (!DecomposePolygon(paths[i], shapes->pathPieces[i], error)) return nullptr;
    shapes->pieces.insert(shapes->pieces.end(), shapes->pathPieces[i].begin(), shapes->pathPieces[i].end());
  }
  // The key only views its source text, so the map needs its own copy. An existing entry is
  // replaced, while its holders keep the old shapes.
  kept_[StoredKey{std::string(key.source), key.pivot, key.scale}] = shapes;
  return shapes;
}

}  // namespace engine
