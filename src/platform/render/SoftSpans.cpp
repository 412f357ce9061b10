#include "platform/render/SoftSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::spans {

namespace {

// The bilinear mix of one sample, across first and then down; the vector path computes
// exactly this, lane by lane.
inline uint32_t Bilinear(const uint32_t* p, int stride, uint32_t fx, uint32_t fy) {
  uint32_t tl = p[0], tr = p[1], bl = p[stride], br = p[stride + 1];
  if ((tl | tr | bl | br) == 0) return 0;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    uint32_t top = (((tl >> shift) & 0xFF) * (256 - fx) + ((tr >> shift) & 0xFF) * fx) >> 8;
    uint32_t bottom = (((bl >> shift) & 0xFF) * (256 - fx) + ((br >> shift) & 0xFF) * fx) >> 8;
    out |= ((top * (256 - fy) + bottom * fy) >> 8) << shift;
  }
  return out;
}

// Steps wrap instead of overflowing past the last pixel of a span.
inline int32_t Step(int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); }

#if defined(__SSE2__)
// (x·(256 − w) + y·w) >> 8 in each 16-bit lane; no lane passes 65535.
inline __m128i Lerp(__m128i x, __m128i y, __m128i w, __m128i k256) {
  return _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(x, _mm_sub_epi16(k256, w)), _mm_mullo_epi16(y, w)), 8);
}

// Two premultiplied pixels over two destination pixels, 16-bit lanes; as spans::Over.
inline __m128i OverLanes(__m128i s, __m128i d, __m128i k255, __m128i k128) {
  __m128i inv = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF));
  __m128i t = _mm_add_epi16(_mm_mullo_epi16(d, inv), k128);
  return _mm_add_epi16(s, _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8));
}

inline __m128i Load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// Four pixels a step: positions, texel offsets and weights in vector registers.
int BilinearOver4(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t& a, int32_t& b, int32_t da,
                  int32_t db, const Tint& tint) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i k256 = _mm_set1_epi16(256), k255 = _mm_set1_epi16(255), k128 = _mm_set1_epi16(128);
  const __m128i tv = _mm_setr_epi16(int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), int16_t(tint.a),
                                    int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), int16_t(tint.a));
  const __m128i low16 = _mm_set1_epi32(0xFFFF), byte = _mm_set1_epi32(0xFF);
  const __m128i rowStep = _mm_set1_epi32(1 | (stride << 16));  // x + y·stride from 16-bit (x, y) pairs
  __m128i A = _mm_setr_epi32(a, Step(a, da), Step(a, Step(da, da)), Step(a, Step(da, Step(da, da))));
  __m128i B = _mm_setr_epi32(b, Step(b, db), Step(b, Step(db, db)), Step(b, Step(db, Step(db, db))));
  const __m128i dA = _mm_set1_epi32(int32_t(uint32_t(da) * 4u)), dB = _mm_set1_epi32(int32_t(uint32_t(db) * 4u));
  alignas(16) int32_t off[4];
  int i = 0;
  for (; i + 4 <= count; i += 4, A = _mm_add_epi32(A, dA), B = _mm_add_epi32(B, dB)) {
    __m128i xy = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(A, 16), low16), _mm_andnot_si128(low16, B));
    _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_madd_epi16(xy, rowStep));
    const uint32_t *p0 = tex + off[0], *p1 = tex + off[1], *p2 = tex + off[2], *p3 = tex + off[3];
    __m128i t01 = _mm_unpacklo_epi32(Load2(p0), Load2(p1));  // tl0 tl1 tr0 tr1
    __m128i t23 = _mm_unpacklo_epi32(Load2(p2), Load2(p3));
    __m128i b01 = _mm_unpacklo_epi32(Load2(p0 + stride), Load2(p1 + stride));
    __m128i b23 = _mm_unpacklo_epi32(Load2(p2 + stride), Load2(p3 + stride));
    __m128i any = _mm_or_si128(_mm_or_si128(t01, t23), _mm_or_si128(b01, b23));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) continue;  // nothing there
    __m128i w = _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(A, 8), byte), _mm_and_si128(_mm_srli_epi32(B, 8), byte));
    __m128i wx = _mm_unpacklo_epi16(w, w), wy = _mm_unpackhi_epi16(w, w);
    __m128i wx01 = _mm_unpacklo_epi32(wx, wx), wx23 = _mm_unpackhi_epi32(wx, wx);
    __m128i wy01 = _mm_unpacklo_epi32(wy, wy), wy23 = _mm_unpackhi_epi32(wy, wy);
    __m128i s01 = Lerp(Lerp(_mm_unpacklo_epi8(t01, zero), _mm_unpackhi_epi8(t01, zero), wx01, k256),
                       Lerp(_mm_unpacklo_epi8(b01, zero), _mm_unpackhi_epi8(b01, zero), wx01, k256), wy01, k256);
    __m128i s23 = Lerp(Lerp(_mm_unpacklo_epi8(t23, zero), _mm_unpackhi_epi8(t23, zero), wx23, k256),
                       Lerp(_mm_unpacklo_epi8(b23, zero), _mm_unpackhi_epi8(b23, zero), wx23, k256), wy23, k256);
    if (!tint.identity) {
      s01 = _mm_srli_epi16(_mm_mullo_epi16(s01, tv), 8);
      s23 = _mm_srli_epi16(_mm_mullo_epi16(s23, tv), 8);
    }
    auto* out = reinterpret_cast<__m128i*>(dst + i);
    __m128i d = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_packus_epi16(OverLanes(s01, _mm_unpacklo_epi8(d, zero), k255, k128),
                                           OverLanes(s23, _mm_unpackhi_epi8(d, zero), k255, k128)));
  }
  a = _mm_cvtsi128_si32(A);
  b = _mm_cvtsi128_si32(B);
  return i;
}
#endif

}  // namespace

void BilinearOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                  int32_t db, const Tint& tint, bool vector) {
  int i = 0;
#if defined(__SSE2__)
  if (vector && count >= 4 && stride < 32768) i = BilinearOver4(dst, count, tex, stride, a, b, da, db, tint);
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
