#pragma once
// What drawables may draw with: textures, rectangles and triangle lists in
// target pixels (top-left origin), plus the world → pixel mapping of the camera.
#include <cstdint>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <string>

#include "platform/render/Color.h"
#include "platform/render/PixelImage.h"

namespace engine {

struct RectF {
  float x = 0, y = 0, w = 0, h = 0;
  bool Contains(glm::vec2 p) const { return p.x >= x && p.x < x + w && p.y >= y && p.y < y + h; }
};

// A picture on the graphics side; owned by the render system.
struct Texture {
  void* native = nullptr;
  int width = 0;
  int height = 0;
};

struct Vertex {
  glm::vec2 position{0.0f};  // target pixels
  Color color;
  glm::vec2 uv{0.0f};
};

struct View {
  glm::vec3 position{0.0f, 0.0f, -10.0f};
  float orthographicSize = 9.6f;  // half the visible height in world units
};

class RenderContext {
 public:
  struct Impl;
  explicit RenderContext(Impl* impl) : impl_(impl) {}

  int width() const;
  int height() const;
  int64_t frame() const;

  // The camera of this frame.
  const View& view() const;
  float pixelsPerUnit() const;
  glm::vec2 WorldToPixel(const glm::vec3& world) const;

  // `size` in pixels; the picture turns by `angleDegrees` clockwise on screen about `pivot`
  // (pixels from the destination's top-left corner). `source` null: the whole texture.
  void DrawTexture(const Texture& texture, const RectF* source, const RectF& destination, float angleDegrees,
                   glm::vec2 pivot, bool flipX, bool flipY, const Color& tint);
  void FillRect(const RectF& rect, const Color& color);
  // Triangles (three indices each); texture may be null.
  void DrawTriangles(const Texture* texture, const Vertex* vertices, int vertexCount, const int* indices,
                     int indexCount);
  // A filled rounded rectangle with an optional outline drawn inside its edge.
  void DrawRoundedRect(const RectF& rect, float radius, const Color& fill, float outlineWidth = 0,
                       const Color& outline = Color::Clear());
  void FillCircle(glm::vec2 centre, float radius, const Color& color);

  // Clipping nests: each push intersects with the current clip.
  void PushClip(const RectF& rect);
  void PopClip();

  // `smooth`: filtered when scaled or turned, with soft edges (pictures); otherwise sharp (texts).
  Texture* CreateTexture(const PixelImage& image, bool smooth = false);
  void DestroyTexture(Texture* texture);

  Impl& impl() { return *impl_; }

 private:
  Impl* impl_;
};

}  // namespace engine
