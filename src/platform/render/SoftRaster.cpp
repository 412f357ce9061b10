#include "platform/render/SoftRaster.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// dst × (255 - a) / 255 for the colour channels, plus a premultiplied source.
inline uint32_t Over(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24;
  if (a == 255) return src | 0xFF000000u;
  uint32_t inv = 255 - a;
  uint32_t rb = (dst & 0x00FF00FFu) * inv;
  uint32_t g = (dst & 0x0000FF00u) * inv;
  rb = ((rb + 0x00800080u + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  g = ((g + 0x00008000u + ((g >> 8) & 0x0000FF00u)) >> 8) & 0x0000FF00u;
  return 0xFF000000u | ((src & 0x00FFFFFFu) + rb + g);
}

struct Tint {
  uint32_t r, g, b, a;  // 0..256
  bool identity;
  explicit Tint(const Color& c) {
    auto f = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); };
    a = f(c.a);
    r = f(c.r * c.a);
    g = f(c.g * c.a);
    b = f(c.b * c.a);
    identity = r == 256 && g == 256 && b == 256 && a == 256;
  }
  uint32_t Apply(uint32_t p) const {
    if (identity) return p;
    uint32_t pa = ((p >> 24) * a) >> 8;
    uint32_t pr = (((p >> 16) & 0xFF) * r) >> 8;
    uint32_t pg = (((p >> 8) & 0xFF) * g) >> 8;
    uint32_t pb = ((p & 0xFF) * b) >> 8;
    return (pa << 24) | (pr << 16) | (pg << 8) | pb;
  }
};

uint32_t Premultiplied(const Color& c) {
  uint32_t a = Color::ToByte(c.a);
  uint32_t r = (uint32_t(Color::ToByte(c.r)) * a + 127) / 255;
  uint32_t g = (uint32_t(Color::ToByte(c.g)) * a + 127) / 255;
  uint32_t b = (uint32_t(Color::ToByte(c.b)) * a + 127) / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

}  // namespace

SoftTarget::SoftTarget(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0xFF000000u) {
  SetClip(nullptr);
}

SoftTexture SoftTarget::MakeTexture(const PixelImage& image) {
  SoftTexture t;
  t.width = image.width;
  t.height = image.height;
  t.pixels.resize(size_t(image.width) * size_t(image.height));
  for (size_t i = 0; i < t.pixels.size(); ++i) {
    const uint8_t* p = &image.rgba[i * 4];
    uint32_t a = p[3];
    uint32_t r = (p[0] * a + 127) / 255, g = (p[1] * a + 127) / 255, b = (p[2] * a + 127) / 255;
    t.pixels[i] = (a << 24) | (r << 16) | (g << 8) | b;
  }
  return t;
}

void SoftTarget::Clear(uint32_t rgb) { std::fill(pixels_.begin(), pixels_.end(), 0xFF000000u | rgb); }

void SoftTarget::SetClip(const RectF* clip) {
  cx0_ = 0;
  cy0_ = 0;
  cx1_ = width_;
  cy1_ = height_;
  if (!clip) return;
  cx0_ = std::clamp(int(std::floor(clip->x + 0.5f)), 0, width_);
  cy0_ = std::clamp(int(std::floor(clip->y + 0.5f)), 0, height_);
  cx1_ = std::clamp(int(std::floor(clip->x + clip->w + 0.5f)), cx0_, width_);
  cy1_ = std::clamp(int(std::floor(clip->y + clip->h + 0.5f)), cy0_, height_);
}

void SoftTarget::FillRect(const RectF& r, const Color& color) {
  // Pixels whose centres fall inside.
  int x0 = std::max(cx0_, int(std::ceil(r.x - 0.5f))), x1 = std::min(cx1_, int(std::ceil(r.x + r.w - 0.5f)));
  int y0 = std::max(cy0_, int(std::ceil(r.y - 0.5f))), y1 = std::min(cy1_, int(std::ceil(r.y + r.h - 0.5f)));
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t src = Premultiplied(color);
  if ((src >> 24) == 0) return;
  for (int y = y0; y < y1; ++y) {
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    if ((src >> 24) == 255) {
      std::fill(row + x0, row + x1, src | 0xFF000000u);
    } else {
      for (int x = x0; x < x1; ++x) row[x] = Over(src, row[x]);
    }
  }
}

void SoftTarget::DrawQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                          glm::vec2 ex, glm::vec2 ey, const Color& tint) {
  float det = ex.x * ey.y - ex.y * ey.x;
  if (std::fabs(det) < 1e-6f || tex.width <= 0 || tex.height <= 0) return;
  Tint t(tint);
  if (t.a == 0) return;
  // Pixel centre q: q - origin = s·ex + t·ey, s and t in [0, 1).
  float is_x = ey.y / det, is_y = -ey.x / det;  // s = is · (q - origin)
  float it_x = -ex.y / det, it_y = ex.x / det;  // t = it · (q - origin)
  glm::vec2 c[4] = {origin, origin + ex, origin + ex + ey, origin + ey};
  float minX = std::min({c[0].x, c[1].x, c[2].x, c[3].x}), maxX = std::max({c[0].x, c[1].x, c[2].x, c[3].x});
  float minY = std::min({c[0].y, c[1].y, c[2].y, c[3].y}), maxY = std::max({c[0].y, c[1].y, c[2].y, c[3].y});
  int y0 = std::max(cy0_, int(std::floor(minY))), y1 = std::min(cy1_, int(std::ceil(maxY)));
  int bx0 = std::max(cx0_, int(std::floor(minX))), bx1 = std::min(cx1_, int(std::ceil(maxX)));
  if (y0 >= y1 || bx0 >= bx1) return;
  float du = (u1 - u0), dv = (v1 - v0);
  const uint32_t* texels = tex.pixels.data();
  const int tw = tex.width, th = tex.height;
  for (int y = y0; y < y1; ++y) {
    float qy = float(y) + 0.5f - origin.y;
    // s(x) = sA + is_x·x, t(x) = tA + it_x·x, with x the pixel centre minus origin.x.
    float sA = is_y * qy, tA = it_y * qy;
    // The x range where both stay in [0, 1).
    float lo = float(bx0) + 0.5f - origin.x, hi = float(bx1) - 0.5f - origin.x;
    auto limit = [&](float a0, float k) {
      if (std::fabs(k) < 1e-12f) {
        if (a0 < 0 || a0 >= 1) hi = lo - 1;
        return;
      }
      float xa = (0 - a0) / k, xb = (1 - a0) / k;
      if (xa > xb) std::swap(xa, xb);
      lo = std::max(lo, xa);
      hi = std::min(hi, xb);
    };
    limit(sA, is_x);
    limit(tA, it_x);
    if (lo > hi) continue;
    int xs = std::max(bx0, int(std::ceil(lo + origin.x - 0.5f)));
    int xe = std::min(bx1 - 1, int(std::floor(hi + origin.x - 0.5f)));
    if (xs > xe) continue;
    float qx = float(xs) + 0.5f - origin.x;
    float s = sA + is_x * qx, tt = tA + it_x * qx;
    // 16.16 fixed point texel coordinates.
    int32_t u = int32_t((u0 + s * du) * 65536.0f), v = int32_t((v0 + tt * dv) * 65536.0f);
    int32_t uStep = int32_t(is_x * du * 65536.0f), vStep = int32_t(it_x * dv * 65536.0f);
    uint32_t* __restrict row = &pixels_[size_t(y) * size_t(width_)];
    if (vStep == 0) {
      // Not turned: one texel row for the whole span.
      const uint32_t* __restrict trow = texels + std::clamp(v >> 16, 0, th - 1) * tw;
      for (int x = xs; x <= xe; ++x, u += uStep) {
        uint32_t p = trow[std::clamp(u >> 16, 0, tw - 1)];
        if ((p >> 24) == 0) continue;
        if (!t.identity) p = t.Apply(p);
        row[x] = p >= 0xFF000000u ? p : Over(p, row[x]);
      }
      continue;
    }
    if (t.identity) {
      for (int x = xs; x <= xe; ++x, u += uStep, v += vStep) {
        int tx = std::clamp(u >> 16, 0, tw - 1), ty = std::clamp(v >> 16, 0, th - 1);
        uint32_t p = texels[ty * tw + tx];
        if (p >= 0xFF000000u) row[x] = p;
        else if (p >> 24) row[x] = Over(p, row[x]);
      }
    } else {
      for (int x = xs; x <= xe; ++x, u += uStep, v += vStep) {
        int tx = std::clamp(u >> 16, 0, tw - 1), ty = std::clamp(v >> 16, 0, th - 1);
        uint32_t p = texels[ty * tw + tx];
        if ((p >> 24) == 0) continue;
        row[x] = Over(t.Apply(p), row[x]);
      }
    }
  }
}

void SoftTarget::DrawTriangles(const SoftTexture* tex, const Vertex* v, int vertexCount, const int* idx,
                               int indexCount) {
  for (int i = 0; i + 2 < indexCount; i += 3) {
    int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    Triangle(tex, v[a], v[b], v[c]);
  }
}

void SoftTarget::Triangle(const SoftTexture* tex, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* A = &a;
  const Vertex* B = &b;
  const Vertex* C = &c;
  auto edge = [](glm::vec2 p, glm::vec2 q, float x, float y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  float area = edge(A->position, B->position, C->position.x, C->position.y);
  if (std::fabs(area) < 1e-6f || !std::isfinite(area)) return;
  if (area < 0) {
    std::swap(B, C);
    area = -area;
  }
  glm::vec2 p0 = A->position, p1 = B->position, p2 = C->position;
  int x0 = std::max(cx0_, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
  int x1 = std::min(cx1_, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  int y0 = std::max(cy0_, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
  int y1 = std::min(cy1_, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t flat = Premultiplied(a.color);
  Tint tint(a.color);
  for (int y = y0; y < y1; ++y) {
    float py = float(y) + 0.5f;
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    for (int x = x0; x < x1; ++x) {
      float px = float(x) + 0.5f;
      float w0 = edge(p1, p2, px, py), w1 = edge(p2, p0, px, py), w2 = edge(p0, p1, px, py);
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      uint32_t src = flat;
      if (tex) {
        glm::vec2 uv = (A->uv * w0 + B->uv * w1 + C->uv * w2) / area;
        int tx = std::clamp(int(uv.x * float(tex->width)), 0, tex->width - 1);
        int ty = std::clamp(int(uv.y * float(tex->height)), 0, tex->height - 1);
        src = tint.Apply(tex->pixels[size_t(ty) * size_t(tex->width) + size_t(tx)]);
      }
      if ((src >> 24) == 0) continue;
      row[x] = Over(src, row[x]);
    }
  }
}

}  // namespace engine
