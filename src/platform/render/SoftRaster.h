#pragma once
// The off-screen drawing of headless runs: a plain 32-bit buffer with textured
// quads, filled rectangles and triangles, alpha blended. Written for speed because
// SDL's software renderer blends pixel by pixel through its generic paths.
#include <cstdint>
#include <vector>

#include "platform/render/RenderContext.h"

namespace engine {

struct SoftTexture {
  int width = 0, height = 0;
  std::vector<uint32_t> pixels;  // premultiplied 0xAARRGGBB
};

class SoftTarget {
 public:
  SoftTarget(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const uint32_t* pixels() const { return pixels_.data(); }  // 0xFFRRGGBB

  void Clear(uint32_t rgb);
  void SetClip(const RectF* clip);
  void FillRect(const RectF& rect, const Color& color);
  // The texture's texels [u0, u1) × [v0, v1) (swapped to mirror) onto the parallelogram
  // at `origin` spanned by `ex` (along u) and `ey` (along v).
  void DrawQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin, glm::vec2 ex,
                glm::vec2 ey, const Color& tint);
  void DrawTriangles(const SoftTexture* tex, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount);

  static SoftTexture MakeTexture(const PixelImage& image);

 private:
  void Triangle(const SoftTexture* tex, const Vertex& a, const Vertex& b, const Vertex& c);
  int width_, height_;
  std::vector<uint32_t> pixels_;
  int cx0_ = 0, cy0_ = 0, cx1_ = 0, cy1_ = 0;  // clip, exclusive ends
};

}  // namespace engine
