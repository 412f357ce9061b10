#include "platform/render/SoftSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::spans {

namespace {

// The bilinear mix of one sample; the vector path computes exactly this.
inline uint32_t Bilinear(const uint32_t* p, int stride, uint32_t fx, uint32_t fy) {
  uint32_t tl = p[0], tr = p[1], bl = p[stride], br = p[stride + 1];
  if ((tl | tr | bl | br) == 0) return 0;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t l = ((((tl >> shift) & 0xFF) * (256 - fy) + ((bl >> shift) & 0xFF) * fy) & 0xFFFF) >> 8;
    uint32_t r = ((((tr >> shift) & 0xFF) * (256 - fy) + ((br >> shift) & 0xFF) * fy) & 0xFFFF) >> 8;
    out |= (((l * (256 - fx) + r * fx) & 0xFFFF) >> 8) << shift;
  }
  return out;
}

// Steps wrap instead of overflowing past the last pixel of a span.
inline int32_t Step(int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); }

#if defined(__SSE2__)
inline __m128i Mix(const uint32_t* p, int stride, int32_t a, int32_t b, __m128i zero, __m128i k256) {
  __m128i top = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)), zero);
  __m128i bottom = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + stride)), zero);
  __m128i fy = _mm_set1_epi16(int16_t((b >> 8) & 0xFF));
  __m128i v = _mm_srli_epi16(
      _mm_add_epi16(_mm_mullo_epi16(top, _mm_sub_epi16(k256, fy)), _mm_mullo_epi16(bottom, fy)), 8);
  int16_t fx = int16_t((a >> 8) & 0xFF);
  __m128i wx = _mm_unpacklo_epi64(_mm_set1_epi16(int16_t(256 - fx)), _mm_set1_epi16(fx));
  __m128i h = _mm_mullo_epi16(v, wx);
  return _mm_add_epi16(h, _mm_srli_si128(h, 8));  // low four lanes: the pixel, times 256
}
#endif

}  // namespace

void BilinearOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                  int32_t db, const Tint& tint, bool vector) {
  int i = 0;
#if defined(__SSE2__)
  if (vector) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i k256 = _mm_set1_epi16(256), k255 = _mm_set1_epi16(255), k128 = _mm_set1_epi16(128);
    const __m128i tv = _mm_setr_epi16(int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), int16_t(tint.a),
                                      int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), int16_t(tint.a));
    for (; i + 2 <= count; i += 2) {
      int32_t a1 = Step(a, da), b1 = Step(b, db);
      const uint32_t* p0 = tex + (b >> 16) * stride + (a >> 16);
      const uint32_t* p1 = tex + (b1 >> 16) * stride + (a1 >> 16);
      if ((p0[0] | p0[1] | p0[stride] | p0[stride + 1] | p1[0] | p1[1] | p1[stride] | p1[stride + 1]) == 0) {
        a = Step(a1, da);
        b = Step(b1, db);
        continue;  // nothing there
      }
      __m128i s = _mm_srli_epi16(_mm_unpacklo_epi64(Mix(p0, stride, a, b, zero, k256), Mix(p1, stride, a1, b1, zero, k256)), 8);
      if (!tint.identity) s = _mm_srli_epi16(_mm_mullo_epi16(s, tv), 8);
      __m128i inv = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF));
      __m128i d = _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(dst + i)), zero);
      __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, inv), k128);
      t = _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
      _mm_storel_epi64(reinterpret_cast<__m128i*>(dst + i), _mm_packus_epi16(_mm_add_epi16(s, t), zero));
      a = Step(a1, da);
      b = Step(b1, db);
    }
  }
#else
  (void)vector;
#endif
  for (; i < count; ++i) {
    uint32_t p = Bilinear(tex + (b >> 16) * stride + (a >> 16), stride, uint32_t(a >> 8) & 0xFF, uint32_t(b >> 8) & 0xFF);
    if (p) dst[i] = Over(Apply(tint, p), dst[i]);
    a = Step(a, da);
    b = Step(b, db);
  }
}

void NearestOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                 int32_t db, const Tint& tint) {
  for (int i = 0; i < count; ++i) {
    uint32_t p = tex[(b >> 16) * stride + (a >> 16)];
    if (p) dst[i] = Over(Apply(tint, p), dst[i]);
    a = Step(a, da);
    b = Step(b, db);
  }
}

}  // namespace engine::spans
