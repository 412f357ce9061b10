/*
 * Turns picture files into textures of about the size they are drawn at and keeps them for reuse.
 * Get makes one asset per path, and TextureFor then finds the asset's texture for the size bucket
 * or rasterises a new one, adds its bytes to the shared total and evicts when that passes the
 * budget. The buckets hold plain pointers to textures that are created and destroyed through the
 * render context, so the context must outlive the cache. The use counter and the context's frame
 * number decide what may be evicted and in which order.
 */
#include "platform/render/SpriteCache.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine {

namespace {
constexpr int kMinBucket = -24;  // 1/64 of the natural size
constexpr int kMaxBucket = 12;   // 8 times
// Longest texture side in pixels: TextureFor picks a smaller bucket to stay within it, while
// Rasterise refuses.
constexpr int kMaxPixels = 4096;
}  // namespace

SpriteCache::SpriteCache(RenderContext& context) : context_(context) {}

SpriteCache::~SpriteCache() { Clear(); }

// References returned by Get end here, as the assets themselves are freed. The textures must be
// destroyed first, because the buckets do not own them.
void SpriteCache::Clear() {
  for (auto& [path, asset] : assets_) {
    for (auto& b : asset->buckets) context_.DestroyTexture(b.texture);
  }
  assets_.clear();
  bytes_ = 0;
  if (placeholder_) context_.DestroyTexture(placeholder_);
  placeholder_ = nullptr;
}

void SpriteCache::DropTextures() {
  for (auto& [path, asset] : assets_) {
    for (auto& b : asset->buckets) context_.DestroyTexture(b.texture);
    // Emptying the list keeps TextureFor from matching a bucket whose texture is gone.
    asset->buckets.clear();
  }
  bytes_ = 0;
  if (placeholder_) context_.DestroyTexture(placeholder_);
  placeholder_ = nullptr;
}

int SpriteCache::BucketFor(float scale) {
  // Written as a negation so that NaN is caught along with zero and negative scales; all of them
  // get the natural size.
  if (!(scale > 0) || !std::isfinite(scale)) return 0;
  // Rounding up picks a texture at least as large as drawn, short of the clamp: scale 1.5 gives
  // 2.34, so bucket 3, which is 1.68 times. The small subtraction keeps an exact step such as 2 in
  // bucket 4 when the logarithm comes out slightly high.
  int k = int(std::ceil(std::log2(scale) * 4.0f - 1e-3f));
  return std::clamp(k, kMinBucket, kMaxBucket);
}

float SpriteCache::BucketScale(int bucket) { return std::exp2(float(bucket) / 4.0f); }

std::string SpriteCache::ResolvePath(const std::string& path, std::string* error) {
  std::filesystem::path p(path);
  for (const auto& part : p) {
    // Whole path components are compared, so a name like "a..b" passes, and absolute paths are
    // checked too.
    if (part == "..") {
      if (error) *error = "the path leaves the assets folder";
      return {};
    }
  }
  if (p.is_absolute()) return p.string();
  return (std::filesystem::path(Application::assetsPath()) / p).string();
}

SpriteAsset& SpriteCache::Get(const std::string& path) {
  auto it = assets_.find(path);
  // Failed assets are found here as well, so a broken file is not read again until Clear.
  if (it != assets_.end()) return *it->second;
  auto asset = std::make_unique<SpriteAsset>();
  asset->path = path;
  std::string error;
  asset->resolved = ResolvePath(path, &error);
  if (!asset->resolved.empty() && asset->document.Load(asset->resolved, &error)) {
    asset->ok = true;
    asset->width = asset->document.width();
    asset->height = asset->document.height();
  } else {
    Log::Error(Format("Cannot load the picture '{0}': {1}", path, error));
  }
  // Taken before the pointer moves into the map. The asset lives on the heap, so the reference
  // survives later growth of the map.
  SpriteAsset& ref = *asset;
  assets_.emplace(path, std::move(asset));
  return ref;
}

const Texture& SpriteCache::placeholder() {
  // Made on first need, and again after Clear or DropTextures. Its bytes are not counted in the
  // budget.
  if (!placeholder_) {
    // A loud magenta and white checker: a missing picture is easy to spot.
    PixelImage img;
    img.width = img.height = 32;
    img.rgba.resize(32 * 32 * 4);
    for (int y = 0; y < 32; ++y) {
      for (int x = 0; x < 32; ++x) {
        bool dark = ((x / 8) + (y / 8)) % 2 == 0;
        uint8_t* p = &img.rgba[size_t(y * 32 + x) * 4];
        p[0] = dark ? 230 : 255;
        p[1] = dark ? 30 : 255;
        p[2] = dark ? 200 : 255;
        p[3] = 255;
      }
    }
    placeholder_ = context_.CreateTexture(img);
  }
  return *placeholder_;
}

const Texture& SpriteCache::TextureFor(SpriteAsset& asset, float pixelWidth, float pixelHeight) {
  ++stats_.lookups;
  if (!asset.ok) return placeholder();
  // The larger ratio wins, so neither side is short of pixels: 100 × 50 drawn at 150 × 50 gives
  // 1.5, bucket 3 and a texture of 168 × 84.
  float scale = std::max(pixelWidth / asset.width, pixelHeight / asset.height);
  int bucket = BucketFor(scale);
  // The bucket goes down until the longer side fits: a side of 2000 ends at bucket 4 with 4000
  // pixels, as bucket 5 would need 4757.
  float maxSide = std::max(asset.width, asset.height);
  while (bucket > kMinBucket && maxSide * BucketScale(bucket) > kMaxPixels) --bucket;
  for (auto& b : asset.buckets) {
    if (b.bucket == bucket) {
      ++stats_.hits;
      b.lastUse = ++uses_;
      b.lastFrame = context_.frame();
      return *b.texture;
    }
  }
  auto start = std::chrono::steady_clock::now();
  float s = BucketScale(bucket);
  // A very small scale can round to 0, so each side keeps at least one pixel.
  int w = std::max(1, int(std::lround(asset.width * s)));
  int h = std::max(1, int(std::lround(asset.height * s)));
  PixelImage img;
  Texture* texture = nullptr;
  if (asset.document.Rasterise(w, h, img)) texture = context_.CreateTexture(img, true);
  ++stats_.rasterisations;
  stats_.rasteriseSeconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!texture) {
    Log::Error(Format("Cannot draw the picture '{0}' at {1}x{2} pixels", asset.path, w, h));
    // Stops a new attempt on every draw; from now on the asset shows the placeholder at all sizes.
    asset.ok = false;
    return placeholder();
  }
  size_t bytes = size_t(texture->width) * size_t(texture->height) * 4;
  // The entry carries the current frame, so the Evict below cannot take the texture about to be
  // returned.
  asset.buckets.push_back({bucket, texture, bytes, ++uses_, context_.frame()});
  bytes_ += bytes;
  if (bytes_ > budget_) Evict();
  return *texture;
}

void SpriteCache::SetByteBudget(size_t bytes) {
  budget_ = bytes;
  if (bytes_ > budget_) Evict();
}

void SpriteCache::Evict() {
  // Drawing calls of this frame may still point at its textures: those stay.
  int64_t frame = context_.frame();
  while (bytes_ > budget_) {
    SpriteAsset* oldestAsset = nullptr;
    size_t oldest = 0;
    for (auto& [path, asset] : assets_) {
      for (size_t i = 0; i < asset->buckets.size(); ++i) {
        const auto& b = asset->buckets[i];
        if (b.lastFrame == frame) continue;
        if (!oldestAsset || b.lastUse < oldestAsset->buckets[oldest].lastUse) {
          oldestAsset = asset.get();
          oldest = i;
        }
      }
    }
    // Everything left was drawn in this frame, so the total stays over budget until a later call.
    if (!oldestAsset) return;
    auto& b = oldestAsset->buckets[oldest];
    context_.DestroyTexture(b.texture);
    // The size must be read before the erase, which invalidates b.
    bytes_ -= b.bytes;
    ++stats_.evictions;
    oldestAsset->buckets.erase(oldestAsset->buckets.begin() + std::ptrdiff_t(oldest));
  }
}

// Draws at the exact scale rather than a bucket's, and neither stores the result nor counts it in
// the budget or the statistics.
bool SpriteCache::Rasterise(const std::string& path, float scale, PixelImage& out) {
  SpriteAsset& asset = Get(path);
  if (!asset.ok || !(scale > 0) || !std::isfinite(scale)) return false;
  int w = std::max(1, int(std::lround(asset.width * scale)));
  int h = std::max(1, int(std::lround(asset.height * scale)));
  if (w > kMaxPixels || h > kMaxPixels) return false;
  return asset.document.Rasterise(w, h, out);
}

}  // namespace engine
