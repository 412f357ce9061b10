/*
 * Records a frame's drawing calls as commands that can be compared with another frame's and
 * replayed into a SoftTarget. The Add methods work out the pixels a call may touch, and Push trims
 * these to the current clip, drops the call if nothing is left, and hashes the rest. Triangle data
 * goes into two shared arrays that commands reach by offset. MarkCover and Draw both name a
 * command by its position, so cover tiles fit just the list they were made from, unchanged.
 */
#include "platform/render/DrawList.h"

#include <cstring>

namespace engine {

namespace {

// FNV-1a over 64 bits. Colours and vectors are added member by member, so padding bytes could not
// get into the hash. Raw float bytes are hashed, so 0.0 and -0.0 give different hashes though they
// compare equal.
struct Hasher {
  uint64_t h = 1469598103934665603ull;
  void Bytes(const void* p, size_t n) {
    const auto* b = static_cast<const unsigned char*>(p);
    for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
  }
  template <typename T>
  void Add(const T& v) {
    Bytes(&v, sizeof v);
  }
  void Add(const Color& c) {
    Add(c.r);
    Add(c.g);
    Add(c.b);
    Add(c.a);
  }
  void Add(glm::vec2 v) {
    Add(v.x);
    Add(v.y);
  }
};

bool SameVertex(const Vertex& a, const Vertex& b) {
  return a.position == b.position && a.color == b.color && a.uv == b.uv;
}

}  // namespace

void DrawList::Reset() {
  commands_.clear();
  vertices_.clear();
  indices_.clear();
  // A clip set in the last frame would otherwise cut the new frame's calls.
  clip_ = screen_;
}

void DrawList::Push(DrawCommand& c) {
  // The clip is stored in the bounds and nowhere else, so a later SetClip leaves recorded commands
  // alone, and the same call under another clip hashes differently if its bounds change.
  c.bounds = c.bounds.Intersect(clip_);
  if (c.bounds.empty()) return;
  Hasher h;
  h.Add(c.kind);
  h.Add(c.textureId);
  h.Add(c.bounds.x0);
  h.Add(c.bounds.y0);
  h.Add(c.bounds.x1);
  h.Add(c.bounds.y1);
  h.Add(c.color);
  switch (c.kind) {
    case DrawCommand::Kind::Quad:
      h.Add(c.u0);
      h.Add(c.v0);
      h.Add(c.u1);
      h.Add(c.v1);
      h.Add(c.origin);
      h.Add(c.ex);
      h.Add(c.ey);
      break;
    case DrawCommand::Kind::Rect:
      h.Add(c.rect.x);
      h.Add(c.rect.y);
      h.Add(c.rect.w);
      h.Add(c.rect.h);
      break;
    case DrawCommand::Kind::Triangles:
      // The contents are hashed but not firstVertex or firstIndex, which shift with the triangles
      // recorded before; an unchanged mesh thus keeps its hash when an earlier one is gone.
      for (uint32_t i = 0; i < c.vertexCount; ++i) {
        const Vertex& v = vertices_[c.firstVertex + i];
        h.Add(v.position);
        h.Add(v.color);
        h.Add(v.uv);
      }
      h.Bytes(indices_.data() + c.firstIndex, c.indexCount * sizeof(int));
      break;
  }
  c.hash = h.h;
  commands_.push_back(c);
}

void DrawList::AddQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                       glm::vec2 ex, glm::vec2 ey, const Color& tint) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Quad;
  c.texture = &tex;
  c.textureId = tex.id;
  c.u0 = u0;
  c.v0 = v0;
  c.u1 = u1;
  c.v1 = v1;
  c.origin = origin;
  c.ex = ex;
  c.ey = ey;
  c.color = tint;
  c.bounds = SoftTarget::QuadBounds(tex, u0, v0, u1, v1, origin, ex, ey);
  Push(c);
}

void DrawList::AddRect(const RectF& rect, const Color& color) {
  DrawCommand c;
  c.kind = DrawCommand::Kind::Rect;
  c.rect = rect;
  c.color = color;
  c.bounds = SoftTarget::RectBounds(rect);
  Push(c);
}

void DrawList::AddTriangles(const SoftTexture* tex, const Vertex* vertices, int vertexCount, const int* indices,
                            int indexCount) {
  if (vertexCount <= 0 || indexCount <= 0) return;
  DrawCommand c;
  c.kind = DrawCommand::Kind::Triangles;
  c.texture = tex;
  c.textureId = tex ? tex->id : 0;
  c.bounds = SoftTarget::TrianglesBounds(vertices, vertexCount, indices, indexCount);
  // Push makes the same test, but by then the arrays would hold data that no command uses.
  if (c.bounds.Intersect(clip_).empty()) return;
  // Offsets are taken before the copy. With 4 vertices and 6 indices already stored, this call
  // gets firstVertex 4 and firstIndex 6. Its indices are copied as they are and count from its own
  // first vertex, so index 0 means stored vertex 4.
  c.firstVertex = uint32_t(vertices_.size());
  c.vertexCount = uint32_t(vertexCount);
  c.firstIndex = uint32_t(indices_.size());
  c.indexCount = uint32_t(indexCount);
  vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
  indices_.insert(indices_.end(), indices, indices + indexCount);
  Push(c);
}

bool DrawList::Same(const DrawCommand& a, const DrawList& other, const DrawCommand& b) const {
  // The hash turns away most changed commands cheaply; equal hashes can still collide, so the
  // fields are compared as well. Textures are matched by id, since a pointer from an earlier frame
  // may no longer be valid.
  if (a.hash != b.hash || a.kind != b.kind || a.textureId != b.textureId || !(a.bounds == b.bounds) ||
      !(a.color == b.color))
    return false;
  switch (a.kind) {
    case DrawCommand::Kind::Quad:
      return a.u0 == b.u0 && a.v0 == b.v0 && a.u1 == b.u1 && a.v1 == b.v1 && a.origin == b.origin && a.ex == b.ex &&
             a.ey == b.ey;
    case DrawCommand::Kind::Rect:
      return a.rect.x == b.rect.x && a.rect.y == b.rect.y && a.rect.w == b.rect.w && a.rect.h == b.rect.h;
    case DrawCommand::Kind::Triangles: {
      // Equal counts come first, as the loop and the memcmp read both lists by a's counts.
      if (a.vertexCount != b.vertexCount || a.indexCount != b.indexCount) return false;
      const Vertex* va = vertices(a);
      const Vertex* vb = other.vertices(b);
      for (uint32_t i = 0; i < a.vertexCount; ++i)
        if (!SameVertex(va[i], vb[i])) return false;
      return std::memcmp(indices(a), other.indices(b), a.indexCount * sizeof(int)) == 0;
    }
  }
  return false;
}

void DrawList::MarkCover(const SoftTarget& target, std::vector<int32_t>& tiles) const {
  tiles.assign(size_t(target.coverColumns()) * size_t(target.coverRows()), -1);
  for (size_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand& c = commands_[i];
    // Rectangles and triangles are never entered as covering, even where they hide what lies
    // below.
    if (c.kind != DrawCommand::Kind::Quad) continue;
    target.MarkCover(*c.texture, c.u0, c.v0, c.u1, c.v1, c.origin, c.ex, c.ey, c.color, c.bounds, int32_t(i),
                     tiles.data());
  }
}

void DrawList::Draw(SoftTarget& target, const PixelRect& region, const int32_t* cover) const {
  for (size_t i = 0; i < commands_.size(); ++i) {
    const DrawCommand& c = commands_[i];
    if (!c.bounds.Overlaps(region)) continue;
    // The bounds already hold the clip from recording. A command spanning x 0 to 100, drawn into a
    // region from 50 to 150, touches 50 to 100.
    target.SetClip(c.bounds.Intersect(region));
    target.SetCover(cover, int32_t(i));
    switch (c.kind) {
      case DrawCommand::Kind::Quad:
        target.DrawQuad(*c.texture, c.u0, c.v0, c.u1, c.v1, c.origin, c.ex, c.ey, c.color);
        break;
      case DrawCommand::Kind::Rect:
        target.FillRect(c.rect, c.color);
        break;
      case DrawCommand::Kind::Triangles:
        target.DrawTriangles(c.texture, vertices(c), int(c.vertexCount), indices(c), int(c.indexCount));
        break;
    }
  }
  // Leaves the target with its full clip and no cover, so that later drawing is not cut by the
  // last command's settings.
  target.SetClip(target.all());
  target.SetCover(nullptr, 0);
}

}  // namespace engine
