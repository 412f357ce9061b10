#pragma once
// SVG pictures, read once and rasterised per size bucket of the drawn size, so a
// picture drawn at animated scales reuses a few textures. Shared by every renderer.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/render/RenderContext.h"
#include "platform/render/Svg.h"

namespace engine {

struct SpriteAsset {
  std::string path;      // as asked for
  std::string resolved;  // the file read
  bool ok = false;       // false: drawn as the placeholder
  float width = 100, height = 100;  // natural size, design pixels
  SvgDocument document;
  std::vector<std::pair<int, Texture*>> buckets;
};

class SpriteCache {
 public:
  explicit SpriteCache(RenderContext& context);
  ~SpriteCache();

  // The picture at `path` (relative to the assets folder, or absolute). A missing or
  // broken file is logged once and gives an asset that draws as a placeholder.
  SpriteAsset& Get(const std::string& path);
  // The texture to draw `asset` at about pixelWidth × pixelHeight.
  const Texture& TextureFor(SpriteAsset& asset, float pixelWidth, float pixelHeight);
  const Texture& placeholder();

  // Size buckets step by a quarter octave: bucket k draws at 2^(k/4) times the natural size.
  static int BucketFor(float scale);
  static float BucketScale(int bucket);

  // The picture at `path` rasterised at `scale` (for outline tracing); false if it cannot be.
  bool Rasterise(const std::string& path, float scale, PixelImage& out);

  void Clear();

  // Relative paths are read from the assets folder; ".." is refused (empty result, reason in `error`).
  static std::string ResolvePath(const std::string& path, std::string* error);

  struct Stats {
    int64_t lookups = 0;
    int64_t hits = 0;
    int64_t rasterisations = 0;
    double rasteriseSeconds = 0;
  };
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  RenderContext& context_;
  std::unordered_map<std::string, std::unique_ptr<SpriteAsset>> assets_;
  Texture* placeholder_ = nullptr;
  Stats stats_;
};

}  // namespace engine
