#pragma once
// One off-screen frame's drawing calls, in order, kept so that the next frame can
// tell which of its calls are new, gone or changed, and drawn from the list into
// any region of the target.
#include <cstdint>
#include <vector>

#include "platform/render/SoftRaster.h"

namespace engine {

struct DrawCommand {
  enum class Kind : uint8_t { Quad, Rect, Triangles };
  Kind kind = Kind::Rect;
  const SoftTexture* texture = nullptr;  // only valid in the frame it was recorded in
  uint64_t textureId = 0;
  float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
  glm::vec2 origin{0.0f}, ex{0.0f}, ey{0.0f};
  RectF rect;
  Color color;
  uint32_t firstVertex = 0, vertexCount = 0, firstIndex = 0, indexCount = 0;
  PixelRect bounds;  // every pixel it may touch, within its clip and the target
  uint64_t hash = 0;
};

class DrawList {
 public:
  DrawList(int width, int height) : screen_{0, 0, width, height}, clip_(screen_) {}

  void Reset();
  void SetClip(const PixelRect& clip) { clip_ = clip.Intersect(screen_); }

  void AddQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin, glm::vec2 ex,
               glm::vec2 ey, const Color& tint);
  void AddRect(const RectF& rect, const Color& color);
  void AddTriangles(const SoftTexture* tex, const Vertex* vertices, int vertexCount, const int* indices,
                    int indexCount);

  const std::vector<DrawCommand>& commands() const { return commands_; }
  const Vertex* vertices(const DrawCommand& c) const { return vertices_.data() + c.firstVertex; }
  const int* indices(const DrawCommand& c) const { return indices_.data() + c.firstIndex; }
  // True when `mine` (of this list) and `theirs` (of `other`) put the same pixels down.
  bool Same(const DrawCommand& mine, const DrawList& other, const DrawCommand& theirs) const;

  // Draws every call that reaches into `region`, clipped to it; with `cover` (from
  // MarkCover), quads leave out the tiles a later call covers.
  void Draw(SoftTarget& target, const PixelRect& region, const int32_t* cover = nullptr) const;
  // Fills `tiles` (the target's cover tiles) with the last call covering each, or -1.
  void MarkCover(const SoftTarget& target, std::vector<int32_t>& tiles) const;

 private:
  void Push(DrawCommand& c);
  PixelRect screen_, clip_;
  std::vector<DrawCommand> commands_;
  std::vector<Vertex> vertices_;
  std::vector<int> indices_;
};

}  // namespace engine
