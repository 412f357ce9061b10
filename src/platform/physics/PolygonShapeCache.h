#pragma once
// Outlines already split into convex pieces, kept per engine by what they were
// traced from (a picture at a pivot and scale): a collider given them takes the
// shared pieces instead of splitting its paths again.
#include <map>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "platform/physics/PolygonDecomposition.h"

namespace engine {

struct PolygonShapes {
  std::vector<std::vector<Vector2>> paths;
  std::vector<std::vector<ConvexPiece>> pathPieces;
  std::vector<ConvexPiece> pieces;  // every path's pieces in order
};

class PolygonShapeCache {
 public:
  struct Key {
    std::string_view source;
    Vector2 pivot{0.0f};
    float scale = 1;
  };
  // The running engine's cache.
  static PolygonShapeCache& Current();
  // Shapes kept for the key, or null.
  std::shared_ptr<const PolygonShapes> Find(const Key& key) const;
  // Splits the paths and keeps them under the key; null (with `error`) when one cannot be split.
  std::shared_ptr<const PolygonShapes> Make(const Key& key, std::span<const std::vector<Vector2>> paths,
                                            std::string& error);

 private:
  struct StoredKey {
    std::string source;
    Vector2 pivot{0.0f};
    float scale = 1;
  };
  struct Less {
    using is_transparent = void;
    template <typename A, typename B>
    bool operator()(const A& a, const B& b) const {
      return Tie(a) < Tie(b);
    }
    template <typename K>
    static auto Tie(const K& k) {
      return std::tuple(std::string_view(k.source), k.pivot.x, k.pivot.y, k.scale);
    }
  };
  std::map<StoredKey, std::shared_ptr<const PolygonShapes>, Less> kept_;
};

}  // namespace engine
