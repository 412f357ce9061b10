#pragma once
// SVG pictures, read once and rasterised per size bucket of the drawn size, so a
// picture drawn at animated scales reuses a few textures. Shared by every renderer.
// The textures share a byte budget: past it, the least recently drawn go (never one
// drawn in the current frame) and are rasterised again when next drawn.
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
  struct Bucket {
    int bucket = 0;
    Texture* texture = nullptr;
    size_t bytes = 0;
    uint64_t lastUse = 0;    // the cache's use count when last drawn
    int64_t lastFrame = -1;  // the frame it was last drawn in
  };
  std::vector<Bucket> buckets;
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
  // Destroys every texture but keeps the pictures (and the assets callers hold):
  // each is rasterised again when next drawn.
  void DropTextures();

  // The textures' bytes at most (4 per pixel), unless the current frame needs more.
  static constexpr size_t kDefaultByteBudget = size_t(64) << 20;
  void SetByteBudget(size_t bytes);
  size_t byteBudget() const { return budget_; }
  size_t bytes() const { return bytes_; }

  // Relative paths are read from the assets folder; ".." is refused (empty result, reason in `error`).
  static std::string ResolvePath(const std::string& path, std::string* error);

  struct Stats {
    int64_t lookups = 0;
    int64_t hits = 0;
    int64_t rasterisations = 0;
    int64_t evictions = 0;
    double rasteriseSeconds = 0;
  };
  const Stats& stats() const { return stats_; }
  void ResetStats() { stats_ = {}; }

 private:
  void Evict();
  RenderContext& context_;
  std::unordered_map<std::string, std::unique_ptr<SpriteAsset>> assets_;
  Texture* placeholder_ = nullptr;
  Stats stats_;
  size_t budget_ = kDefaultByteBudget;
  size_t bytes_ = 0;
  uint64_t uses_ = 0;
};

}  // namespace engine
