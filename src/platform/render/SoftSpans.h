#pragma once
// The inner loops of the off-screen raster: one row of texture samples blended over
// the target. Sample positions are 16.16 fixed point in texels and step by a constant
// per pixel. The vector and plain versions give the same pixels, bit for bit.
#include <cstdint>

namespace engine::spans {

// A tint as factors 0..256 on premultiplied channels.
struct Tint {
  uint32_t b = 256, g = 256, r = 256, a = 256;
  bool identity = true;
};

// Bilinear: (a, b) is the sample point less half a texel, so texel (a >> 16, b >> 16)
// is the top-left of the four that mix. `tex` points at texel (0, 0) of a texture with
// a clear border: every sample of the span must lie within [-1, width) × [-1, height).
void BilinearOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                  int32_t db, const Tint& tint, bool vector);
// Nearest: texel (a >> 16, b >> 16), all inside the texture.
void NearestOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                 int32_t db, const Tint& tint, bool vector);

// src over dst, both premultiplied; dst stays opaque.
inline uint32_t Over(uint32_t src, uint32_t dst) {
  uint32_t a = src >> 24;
  if (a == 255) return src;
  if (a == 0 && src == 0) return dst;
  uint32_t inv = 255 - a, out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t t = ((dst >> shift) & 0xFF) * inv + 128;
    out |= (((src >> shift) & 0xFF) + ((t + (t >> 8)) >> 8)) << shift;
  }
  return out;
}

inline uint32_t Apply(const Tint& t, uint32_t p) {
  if (t.identity) return p;
  return ((((p >> 24) & 0xFF) * t.a >> 8) << 24) | ((((p >> 16) & 0xFF) * t.r >> 8) << 16) |
         ((((p >> 8) & 0xFF) * t.g >> 8) << 8) | ((p & 0xFF) * t.b >> 8);
}

}  // namespace engine::spans
