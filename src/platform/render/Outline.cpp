/*
 * Turns a picture's alpha into simplified polygons. TraceAlpha marks the solid pixels in a Mask,
 * walks the pixel edges around each connected part and thins the corners. SpriteOutline runs it on
 * a small raster of an SVG and converts the corners to sprite units. Its traces stay in a static
 * cache behind a mutex, failures included, so a file changed on disk is not traced again while the
 * program runs.
 */
#include "platform/render/Outline.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <mutex>
#include <tuple>

#include "platform/render/SpriteCache.h"
#include "platform/render/Svg.h"

namespace engine {

namespace {

// Solid reads everything outside the picture as empty, which lets the tracer look past the border,
// and is also false for traced pixels. At has no range check, so its callers pass only pixels that
// Solid accepted.
class Mask {
 public:
  Mask(const PixelImage& img, uint8_t threshold) : w_(img.width), h_(img.height), cells_(size_t(w_) * size_t(h_)) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) cells_[size_t(y) * size_t(w_) + size_t(x)] = img.AlphaAt(x, y) >= threshold ? 1 : 0;
  }
  bool Solid(int x, int y) const {
    return x >= 0 && y >= 0 && x < w_ && y < h_ && cells_[size_t(y) * size_t(w_) + size_t(x)] == 1;
  }
  uint8_t& At(int x, int y) { return cells_[size_t(y) * size_t(w_) + size_t(x)]; }
  int width() const { return w_; }
  int height() const { return h_; }

 private:
  int w_, h_;
  std::vector<uint8_t> cells_;  // 0 empty, 1 solid, 2 solid and already traced
};

// Follows the pixel edges around the part whose top-left pixel is (x0, y0), solid on the right.
std::vector<glm::vec2> TraceBoundary(const Mask& m, int x0, int y0) {
  // Directions: right, down, left, up (y down).
  static const int dx[4] = {1, 0, -1, 0}, dy[4] = {0, 1, 0, -1};
  // (x, y) is a pixel corner, the top-left one of pixel (x, y). These two lambdas look at the
  // pixels on either side of the edge that leaves it in direction d.
  auto aheadRight = [&](int x, int y, int d) {
    switch (d) {
      case 0: return m.Solid(x, y);
      case 1: return m.Solid(x - 1, y);
      case 2: return m.Solid(x - 1, y - 1);
      default: return m.Solid(x, y - 1);
    }
  };
  auto aheadLeft = [&](int x, int y, int d) {
    switch (d) {
      case 0: return m.Solid(x, y - 1);
      case 1: return m.Solid(x, y);
      case 2: return m.Solid(x - 1, y);
      default: return m.Solid(x - 1, y - 1);
    }
  };
  std::vector<glm::vec2> pts;
  int x = x0, y = y0, d = 0;
  // Each corner can be left in four directions at most, so this bound ends the walk whatever the
  // mask holds.
  size_t guard = size_t(m.width() + 2) * size_t(m.height() + 2) * 4;
  while (guard-- > 0) {
    // Trying left first carries the walk across to diagonal neighbours, matching the 8-connected
    // parts of MarkPart. A single pixel at (0, 0) goes right, down, left and up, giving (0,0),
    // (1,0), (1,1), (0,1).
    int nd = aheadLeft(x, y, d) ? (d + 3) % 4 : aheadRight(x, y, d) ? d : (d + 1) % 4;
    // Back at the start corner about to head right again: the ring is closed.
    if (!pts.empty() && x == x0 && y == y0 && nd == 0) break;
    if (nd != d || pts.empty()) pts.emplace_back(float(x), float(y));
    d = nd;
    x += dx[d];
    y += dy[d];
  }
  return pts;
}

// Marks the 8-connected part at (x, y) as traced and returns its pixel count.
int MarkPart(Mask& m, int x, int y) {
  std::vector<std::pair<int, int>> stack{{x, y}};
  m.At(x, y) = 2;
  int count = 0;
  while (!stack.empty()) {
    auto [cx, cy] = stack.back();
    stack.pop_back();
    ++count;
    for (int oy = -1; oy <= 1; ++oy)
      for (int ox = -1; ox <= 1; ++ox) {
        int nx = cx + ox, ny = cy + oy;
        if (m.Solid(nx, ny)) {
          // Marked when pushed, not when popped, so a pixel enters the stack once and is counted
          // once.
          m.At(nx, ny) = 2;
          stack.emplace_back(nx, ny);
        }
      }
  }
  return count;
}

float DistanceToSegment(glm::vec2 p, glm::vec2 a, glm::vec2 b) {
  glm::vec2 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // The clamp measures points beyond an end to that end; when a and b coincide, t is 0 and the
  // distance is to a.
  float t = len2 > 0 ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
  return glm::length(p - (a + ab * t));
}

// Decides the points strictly between i and j; the caller has already kept both ends. If the
// farthest lies within tol, all of them stay dropped, otherwise it is kept and both halves are
// decided in turn.
void Simplify(const std::vector<glm::vec2>& pts, size_t i, size_t j, float tol, std::vector<bool>& keep) {
  if (j <= i + 1) return;
  float best = -1;
  size_t at = i;
  for (size_t k = i + 1; k < j; ++k) {
    float d = DistanceToSegment(pts[k], pts[i], pts[j]);
    if (d > best) {
      best = d;
      at = k;
    }
  }
  if (best > tol) {
    keep[at] = true;
    Simplify(pts, i, at, tol, keep);
    Simplify(pts, at, j, tol, keep);
  }
}

// Douglas-Peucker on a closed ring, split at the point farthest from the first.
std::vector<glm::vec2> SimplifyRing(const std::vector<glm::vec2>& ring, float tol) {
  size_t n = ring.size();
  if (n < 4) return ring;
  size_t far = 0;
  float best = -1;
  for (size_t k = 1; k < n; ++k) {
    float d = glm::length(ring[k] - ring[0]);
    if (d > best) {
      best = d;
      far = k;
    }
  }
  std::vector<glm::vec2> pts(ring.begin(), ring.end());
  // Repeating the first point lets the second half run back to the start; the output loop leaves
  // the copy out. For a square of side 10, the opposite corner splits the ring and the other two
  // lie 7.07 from the diagonal, so all four survive a tolerance of 1.
  pts.push_back(ring[0]);
  std::vector<bool> keep(pts.size(), false);
  keep[0] = keep[far] = keep[pts.size() - 1] = true;
  Simplify(pts, 0, far, tol, keep);
  Simplify(pts, far, pts.size() - 1, tol, keep);
  std::vector<glm::vec2> out;
  for (size_t k = 0; k + 1 < pts.size(); ++k)
    if (keep[k]) out.push_back(pts[k]);
  return out;
}

}  // namespace

std::vector<std::vector<glm::vec2>> TraceAlpha(const PixelImage& image, const OutlineOptions& options) {
  std::vector<std::vector<glm::vec2>> out;
  if (image.empty()) return out;
  // 0.5 becomes 127. The lower clamp gives 2, so fully transparent pixels never count as solid.
  uint8_t threshold = uint8_t(std::clamp(options.alphaThreshold, 0.01f, 1.0f) * 255.0f);
  Mask m(image, threshold);
  int minPixels = std::max(4, int(options.minPartShare * float(image.width) * float(image.height)));
  for (int y = 0; y < m.height(); ++y) {
    for (int x = 0; x < m.width(); ++x) {
      if (!m.Solid(x, y)) continue;  // empty, or part of a traced part
      // Raster order meets each part first at a pixel whose left and top are outside it.
      std::vector<glm::vec2> ring = TraceBoundary(m, x, y);
      // Must follow the trace, which would see a marked part as empty. Parts dropped below are
      // marked too, so the scan does not start on them again.
      int pixels = MarkPart(m, x, y);
      if (pixels < minPixels || ring.size() < 3) continue;
      // The floor keeps the tolerance above zero, since multiplying zero by 1.5 would never end
      // the loop below.
      float tol = std::max(0.25f, options.tolerance);
      std::vector<glm::vec2> simple = SimplifyRing(ring, tol);
      // Each pass starts from the full ring. Once the tolerance reaches 64 the ring is taken even
      // with too many corners.
      while (int(simple.size()) > options.maxCorners && tol < 64) {
        tol *= 1.5f;
        simple = SimplifyRing(ring, tol);
      }
      if (simple.size() >= 3) out.push_back(std::move(simple));
    }
  }
  return out;
}

bool SpriteOutline(const std::string& path, Vector2 pivot, float pixelsPerUnit,
                   std::vector<std::vector<Vector2>>& paths, std::string* error, const OutlineOptions& options) {
  paths.clear();
  if (!(pixelsPerUnit > 0) || !std::isfinite(pixelsPerUnit) || !std::isfinite(pivot.x) || !std::isfinite(pivot.y)) {
    if (error) *error = "bad pivot or pixels per unit";
    return false;
  }
  // Traces in picture pixels are shared by every sprite of the picture.
  struct Traced {
    bool ok = false;
    std::string error;
    float width = 0, height = 0, scale = 1;
    std::vector<std::vector<glm::vec2>> rings;
  };
  static std::mutex mutex;
  // Pivot and pixelsPerUnit are not in the key, because they are applied after the lookup.
  static std::map<std::tuple<std::string, int, float, float, int, float>, Traced> cache;
  std::lock_guard lock(mutex);
  auto key = std::make_tuple(path, options.resolution, options.alphaThreshold, options.tolerance, options.maxCorners,
                             options.minPartShare);
  auto it = cache.find(key);
  if (it == cache.end()) {
    Traced t;
    std::string resolved = SpriteCache::ResolvePath(path, &t.error);
    SvgDocument doc;
    if (!resolved.empty() && doc.Load(resolved, &t.error)) {
      t.width = doc.width();
      t.height = doc.height();
      // A 200x100 picture at resolution 160 gets scale 0.8 and is drawn as 160x80.
      t.scale = float(std::max(8, options.resolution)) / std::max(t.width, t.height);
      PixelImage img;
      int w = std::max(1, int(std::lround(t.width * t.scale))), h = std::max(1, int(std::lround(t.height * t.scale)));
      if (doc.Rasterise(w, h, img)) {
        t.rings = TraceAlpha(img, options);
        t.ok = true;
        if (t.rings.empty()) t.error = "the picture has no solid part";
        // Rasterising rounds the size; map back with the exact factors.
        t.scale = float(w) / t.width;
      } else {
        t.error = "cannot rasterise the picture";
      }
    }
    it = cache.emplace(key, std::move(t)).first;
  }
  const Traced& t = it->second;
  if (!t.ok || t.rings.empty()) {
    if (error) *error = t.error;
    return false;
  }
  for (const auto& ring : t.rings) {
    std::vector<Vector2> p;
    p.reserve(ring.size());
    for (glm::vec2 q : ring) {
      // In that picture, with a centred pivot and 100 pixels a unit, the traced corner (160, 0)
      // becomes (200, 100) and then (1, 0.5).
      float x = q.x / t.scale, y = t.height - q.y / t.scale;  // design pixels, y up
      p.emplace_back((x - pivot.x * t.width) / pixelsPerUnit, (y - pivot.y * t.height) / pixelsPerUnit);
    }
    paths.push_back(std::move(p));
  }
  return true;
}

}  // namespace engine
