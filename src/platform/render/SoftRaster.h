#pragma once
// The off-screen drawing of headless runs: a plain 32-bit buffer with textured
// quads (bilinear with soft edges for pictures, nearest for texts), filled
// rectangles and triangles, alpha blended. What a pixel gets depends only on the
// pixel and the call, never on the clip, so a region can be drawn again alone and
// match a full redraw.
#include <cstdint>
#include <vector>

#include "platform/render/RenderContext.h"

namespace engine {

// Pixels [x0, x1) × [y0, y1).
struct PixelRect {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool empty() const { return x0 >= x1 || y0 >= y1; }
  PixelRect Intersect(const PixelRect& o) const;
  bool Overlaps(const PixelRect& o) const { return x0 < o.x1 && o.x0 < x1 && y0 < o.y1 && o.y0 < y1; }
  int64_t area() const { return empty() ? 0 : int64_t(x1 - x0) * int64_t(y1 - y0); }
  bool operator==(const PixelRect&) const = default;
};

struct SoftTexture {
  int width = 0, height = 0;
  int stride = 0;       // width + 2: a clear texel border all round, so filtering needs no bounds checks
  uint64_t id = 0;      // never reused: a new picture at an old address is still a new picture
  bool smooth = false;  // bilinear with soft edges (pictures); nearest otherwise (texts)
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB, (width + 2) × (height + 2)
  // Per row, -1 to height: the first and last texel that is not clear (last < first: none).
  std::vector<int32_t> rowFirst, rowLast;
  // Where bilinear samples (top-left texel coordinates) can meet a texel that is not
  // clear: a ∈ [lo, hi) of a, b, a + b and a − b, an octagon around the picture.
  float reach[4][2] = {};
  // Where every bilinear sample is opaque (a in [x0, x1), b in [y0, y1)): a rectangle
  // of opaque texels around the middle; empty when the middle is not opaque.
  float opaque[4] = {};

  const uint32_t* texel0() const { return pixels.data() + stride + 1; }  // texel (0, 0)
};

class SoftTarget {
 public:
  SoftTarget(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  PixelRect all() const { return {0, 0, width_, height_}; }
  const uint32_t* pixels() const { return pixels_.data(); }  // 0xFFRRGGBB

  void Clear(uint32_t rgb) { ClearRect(all(), rgb); }
  // With `cover`, tiles an opaque picture will fill are left as they are.
  void ClearRect(const PixelRect& rect, uint32_t rgb, const int32_t* cover = nullptr);
  void SetClip(const PixelRect& clip);
  // Tiles of kCoverTile pixels, each holding the last call that covers it with opaque
  // pixels: quads of earlier calls skip those tiles (nothing of them would show).
  // Null: every call draws all of itself.
  static constexpr int kCoverShift = 4, kCoverTile = 1 << kCoverShift;
  void SetCover(const int32_t* tiles, int32_t call) {
    cover_ = tiles;
    coverCall_ = call;
  }
  int coverColumns() const { return (width_ + kCoverTile - 1) >> kCoverShift; }
  int coverRows() const { return (height_ + kCoverTile - 1) >> kCoverShift; }
  // Marks in `tiles` (coverColumns() × coverRows()) the tiles within `bounds` that the quad
  // fills with opaque pixels as call `call`.
  void MarkCover(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin, glm::vec2 ex,
                 glm::vec2 ey, const Color& tint, const PixelRect& bounds, int32_t call, int32_t* tiles) const;
  // The pixels a float clip rectangle keeps (edges rounded to the nearest pixel).
  static PixelRect ClipOf(const RectF& clip);

  void FillRect(const RectF& rect, const Color& color);
  // The texture's texels [u0, u1) × [v0, v1) (swapped to mirror) onto the parallelogram
  // at `origin` spanned by `ex` (along u) and `ey` (along v).
  void DrawQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin, glm::vec2 ex,
                glm::vec2 ey, const Color& tint);
  void DrawTriangles(const SoftTexture* tex, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount);

  // Every pixel each call may touch (empty: it draws nothing).
  static PixelRect RectBounds(const RectF& rect);
  static PixelRect QuadBounds(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                              glm::vec2 ex, glm::vec2 ey);
  static PixelRect TrianglesBounds(const Vertex* vertices, int vertexCount, const int* indices, int indexCount);

  static SoftTexture MakeTexture(const PixelImage& image, bool smooth);
  // Vector instructions where the machine has them; off, every span takes the plain path
  // (the tests check both give the same pixels).
  static void SetVectorSpans(bool on);
  static bool vectorSpans();

 private:
  void Triangle(const SoftTexture* tex, const Vertex& a, const Vertex& b, const Vertex& c);
  int width_, height_;
  std::vector<uint32_t> pixels_;
  PixelRect clip_;
  const int32_t* cover_ = nullptr;
  int32_t coverCall_ = 0;
};

}  // namespace engine
