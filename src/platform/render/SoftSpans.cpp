/*
 * Blends one row of texture samples over the target, either four pixels at a time with SSE2 or one
 * by one. Each public function first picks a vector kernel that suits the step and the stride, and
 * the kernel returns how many pixels it finished, a multiple of four. The plain loop then draws
 * the rest from that index, so the sample position must stand at that same pixel when it takes
 * over. The kernels read and mix texels in their own ways but hand their samples to Blend4, which
 * tints and blends them.
 */
#include "platform/render/SoftSpans.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::spans {

namespace {

// x + (y − x)·w / 128, rounded down; w in 0..127.
inline int Lerp7(int x, int y, int w) { return x + (((y - x) * w) >> 7); }

// The bilinear mix of one sample with 7-bit weights, across first and then down; the
// vector path computes exactly this, lane by lane.
inline uint32_t Bilinear(const uint32_t* p, int stride, int fx, int fy) {
  uint32_t tl = p[0], tr = p[1], bl = p[stride], br = p[stride + 1];
  // Four clear texels give 0, which the caller takes as nothing to draw and leaves the target
  // pixel alone.
  if ((tl | tr | bl | br) == 0) return 0;
  uint32_t out = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    auto c = [shift](uint32_t v) { return int((v >> shift) & 0xFF); };
    int top = Lerp7(c(tl), c(tr), fx), bottom = Lerp7(c(bl), c(br), fx);
    out |= uint32_t(Lerp7(top, bottom, fy)) << shift;
  }
  return out;
}

// Steps wrap instead of overflowing past the last pixel of a span.
inline int32_t Step(int32_t v, int32_t d) { return int32_t(uint32_t(v) + uint32_t(d)); }

#if defined(__SSE2__)
// Lerp7 in each 16-bit lane: (y − x)·w stays within ±32385.
inline __m128i Lerp(__m128i x, __m128i y, __m128i w) {
  // The arithmetic shift rounds negative products down just as >> does in Lerp7, which keeps both
  // paths equal. With x = 10, y = 7, w = 64 the product -192 shifts to -2, giving 8.
  return _mm_add_epi16(x, _mm_srai_epi16(_mm_mullo_epi16(_mm_sub_epi16(y, x), w), 7));
}

// Two premultiplied pixels over two destination pixels, 16-bit lanes; as spans::Over
// ((t + (t >> 8)) >> 8 is (t · 257) >> 16 for every t here).
inline __m128i OverLanes(__m128i s, __m128i d, __m128i k255, __m128i k128, __m128i k257) {
  // The two shuffles copy lane 3 of each pixel, its alpha, into all four of its lanes, so inv is
  // 255 - alpha for every channel.
  __m128i inv = _mm_sub_epi16(k255, _mm_shufflehi_epi16(_mm_shufflelo_epi16(s, 0xFF), 0xFF));
  // The largest t is 255 · 255 + 128 = 65153, which fits 16 bits only as unsigned, hence the
  // unsigned high multiply. With d = 200 and inv = 127, t is 25528 and the result 100, as in the
  // plain formula.
  return _mm_add_epi16(s, _mm_mulhi_epu16(_mm_add_epi16(_mm_mullo_epi16(d, inv), k128), k257));
}

// Reads two neighbouring texels into the low half of the register and needs no alignment.
inline __m128i Load2(const uint32_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }

// The last steps every kernel shares: four samples (two and two, 16-bit lanes) tinted
// and put over four target pixels; all four opaque, they are just stored.
class Blend4 {
 public:
  // The factors follow the memory order of a 0xAARRGGBB pixel, blue first, once for each of the
  // two pixels in a register.
  explicit Blend4(const Tint& tint)
      : tint_(_mm_setr_epi16(int16_t(tint.b), int16_t(tint.g), int16_t(tint.r), int16_t(tint.a), int16_t(tint.b),
                             int16_t(tint.g), int16_t(tint.r), int16_t(tint.a))),
        identity_(tint.identity) {}
  void Over(uint32_t* dst, __m128i s01, __m128i s23) const {
    if (!identity_) {
      // A channel of 255 times a factor of 256 is 65280, still within 16 unsigned bits, so the
      // shift has to be the logical one. This is the same product and shift as in Apply.
      s01 = _mm_srli_epi16(_mm_mullo_epi16(s01, tint_), 8);
      s23 = _mm_srli_epi16(_mm_mullo_epi16(s23, tint_), 8);
    }
    auto* out = reinterpret_cast<__m128i*>(dst);
    __m128i packed = _mm_packus_epi16(s01, s23);
    // All 16 mask bits are set only when the four alphas are 255 after the tint. Over returns the
    // source unchanged for such pixels, so storing them directly gives the same result and saves
    // reading the target.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(packed, alphas_), alphas_)) == 0xFFFF) {
      _mm_storeu_si128(out, packed);
      return;
    }
    __m128i d = _mm_loadu_si128(out);
    _mm_storeu_si128(out, _mm_packus_epi16(OverLanes(s01, _mm_unpacklo_epi8(d, zero_), k255_, k128_, k257_),
                                           OverLanes(s23, _mm_unpackhi_epi8(d, zero_), k255_, k128_, k257_)));
  }

 private:
  const __m128i zero_ = _mm_setzero_si128();
  const __m128i k255_ = _mm_set1_epi16(255), k128_ = _mm_set1_epi16(128), k257_ = _mm_set1_epi16(257);
  const __m128i alphas_ = _mm_set1_epi32(int32_t(0xFF000000u));
  __m128i tint_;
  bool identity_;
};

// Four pixels a step: positions, texel offsets and weights in vector registers.
int BilinearOver4(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t& a, int32_t& b, int32_t da,
                  int32_t db, const Tint& tint) {
  const __m128i zero = _mm_setzero_si128();
  const Blend4 blend(tint);
  const __m128i low16 = _mm_set1_epi32(0xFFFF), weight = _mm_set1_epi32(0x7F);
  // The multiply-add takes signed 16-bit factors, so the stride must stay below 32768, which
  // BilinearOver checks before calling. With stride 10, the pair (3, 2) gives 3 · 1 + 2 · 10 = 23,
  // and (-1, -1) gives -11, the corner of the clear border.
  const __m128i rowStep = _mm_set1_epi32(1 | (stride << 16));  // x + y·stride from 16-bit (x, y) pairs
  // Lane n starts at the position of pixel n, so adding four steps at once moves every lane on to
  // the next group.
  __m128i A = _mm_setr_epi32(a, Step(a, da), Step(a, Step(da, da)), Step(a, Step(da, Step(da, da))));
  __m128i B = _mm_setr_epi32(b, Step(b, db), Step(b, Step(db, db)), Step(b, Step(db, Step(db, db))));
  const __m128i dA = _mm_set1_epi32(int32_t(uint32_t(da) * 4u)), dB = _mm_set1_epi32(int32_t(uint32_t(db) * 4u));
  alignas(16) int32_t off[4];
  int i = 0;
  for (; i + 4 <= count; i += 4, A = _mm_add_epi32(A, dA), B = _mm_add_epi32(B, dB)) {
    // The whole part of A goes into the low half of each lane, while B already has its whole part
    // in the high half and only loses its fraction. A texel of -1 becomes 0xFFFF, which the
    // multiply-add reads as -1 again.
    __m128i xy = _mm_or_si128(_mm_and_si128(_mm_srai_epi32(A, 16), low16), _mm_andnot_si128(low16, B));
    _mm_store_si128(reinterpret_cast<__m128i*>(off), _mm_madd_epi16(xy, rowStep));
    const uint32_t *p0 = tex + off[0], *p1 = tex + off[1], *p2 = tex + off[2], *p3 = tex + off[3];
    __m128i t01 = _mm_unpacklo_epi32(Load2(p0), Load2(p1));  // tl0 tl1 tr0 tr1
    __m128i t23 = _mm_unpacklo_epi32(Load2(p2), Load2(p3));
    __m128i b01 = _mm_unpacklo_epi32(Load2(p0 + stride), Load2(p1 + stride));
    __m128i b23 = _mm_unpacklo_epi32(Load2(p2 + stride), Load2(p3 + stride));
    __m128i any = _mm_or_si128(_mm_or_si128(t01, t23), _mm_or_si128(b01, b23));
    // The continue still runs the loop's increments, so A and B advance past skipped groups too.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) continue;  // nothing there
    // Bits 9 to 15 of a position are the top seven bits of its fraction. Packing puts the four x
    // weights in the low half and the four y weights in the high half.
    __m128i w =
        _mm_packs_epi32(_mm_and_si128(_mm_srli_epi32(A, 9), weight), _mm_and_si128(_mm_srli_epi32(B, 9), weight));
    // Two rounds of doubling repeat each weight four times, once per channel of its pixel.
    __m128i wx = _mm_unpacklo_epi16(w, w), wy = _mm_unpackhi_epi16(w, w);
    __m128i wx01 = _mm_unpacklo_epi32(wx, wx), wx23 = _mm_unpackhi_epi32(wx, wx);
    __m128i wy01 = _mm_unpacklo_epi32(wy, wy), wy23 = _mm_unpackhi_epi32(wy, wy);
    // The low half of t01 holds the left texels of pixels 0 and 1 and the high half their right
    // ones. Mixing across before down matters, because each Lerp rounds and the other order could
    // differ from Bilinear.
    __m128i s01 = Lerp(Lerp(_mm_unpacklo_epi8(t01, zero), _mm_unpackhi_epi8(t01, zero), wx01),
                       Lerp(_mm_unpacklo_epi8(b01, zero), _mm_unpackhi_epi8(b01, zero), wx01), wy01);
    __m128i s23 = Lerp(Lerp(_mm_unpacklo_epi8(t23, zero), _mm_unpackhi_epi8(t23, zero), wx23),
                       Lerp(_mm_unpacklo_epi8(b23, zero), _mm_unpackhi_epi8(b23, zero), wx23), wy23);
    blend.Over(dst + i, s01, s23);
  }
  // Lane 0 now holds the position of pixel i, where the caller's plain loop goes on.
  a = _mm_cvtsi128_si32(A);
  b = _mm_cvtsi128_si32(B);
  return i;
}

// Not turned nor scaled: the same weights all along, and four neighbouring texels a load.
int BilinearRowOver4(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b,
                     const Tint& tint) {
  const __m128i zero = _mm_setzero_si128();
  const Blend4 blend(tint);
  // A step of exactly one texel leaves the fraction unchanged, so one pair of weights serves the
  // whole span.
  const __m128i wx = _mm_set1_epi16(int16_t((a >> 9) & 0x7F)), wy = _mm_set1_epi16(int16_t((b >> 9) & 0x7F));
  const uint32_t* top = tex + (b >> 16) * stride + (a >> 16);
  const uint32_t* bottom = top + stride;
  auto load = [](const uint32_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); };
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    // The right-hand texels are the same row read one texel further on. The last of them may fall
    // in the clear border, which is why the texture needs one.
    __m128i tl = load(top + i), tr = load(top + i + 1), bl = load(bottom + i), br = load(bottom + i + 1);
    __m128i any = _mm_or_si128(_mm_or_si128(tl, tr), _mm_or_si128(bl, br));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(any, zero)) == 0xFFFF) continue;  // nothing there
    __m128i s01 = Lerp(Lerp(_mm_unpacklo_epi8(tl, zero), _mm_unpacklo_epi8(tr, zero), wx),
                       Lerp(_mm_unpacklo_epi8(bl, zero), _mm_unpacklo_epi8(br, zero), wx), wy);
    __m128i s23 = Lerp(Lerp(_mm_unpackhi_epi8(tl, zero), _mm_unpackhi_epi8(tr, zero), wx),
                       Lerp(_mm_unpackhi_epi8(bl, zero), _mm_unpackhi_epi8(br, zero), wx), wy);
    blend.Over(dst + i, s01, s23);
  }
  return i;
}

// Texts at their own size: four texels a load.
int NearestRowOver4(uint32_t* dst, int count, const uint32_t* src, const Tint& tint) {
  const __m128i zero = _mm_setzero_si128();
  const Blend4 blend(tint);
  int i = 0;
  for (; i + 4 <= count; i += 4) {
    __m128i p = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
    // Clear texels leave the target as it is, so the group needs neither tint nor blend.
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(p, zero)) == 0xFFFF) continue;
    __m128i s01 = _mm_unpacklo_epi8(p, zero), s23 = _mm_unpackhi_epi8(p, zero);
    blend.Over(dst + i, s01, s23);
  }
  return i;
}
#endif

}  // namespace

void BilinearOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                  int32_t db, const Tint& tint, bool vector) {
  int i = 0;
#if defined(__SSE2__)
  // The row kernel is tried first and has no stride limit, since it works out its texel address in
  // plain integers.
  if (vector && count >= 4 && db == 0 && da == 65536) {
    i = BilinearRowOver4(dst, count, tex, stride, a, b, tint);
    // The row kernel takes its position by value, so a has to catch up here; b stays put because
    // db is 0. BilinearOver4 moves both itself.
    a += i * 65536;
  } else if (vector && count >= 4 && stride < 32768) {
    i = BilinearOver4(dst, count, tex, stride, a, b, da, db, tint);
  }
#else
  (void)vector;
#endif
  for (; i < count; ++i) {
    // The shifts round down, also below zero: a = -32768 gives texel -1 with weight 64, halfway
    // between the border and texel 0.
    uint32_t p = Bilinear(tex + (b >> 16) * stride + (a >> 16), stride, (a >> 9) & 0x7F, (b >> 9) & 0x7F);
    if (p) dst[i] = Over(Apply(tint, p), dst[i]);
    a = Step(a, da);
    b = Step(b, db);
  }
}

void NearestOver(uint32_t* dst, int count, const uint32_t* tex, int stride, int32_t a, int32_t b, int32_t da,
                 int32_t db, const Tint& tint, bool vector) {
  int i = 0;
#if defined(__SSE2__)
  // Only unscaled, unturned spans have a vector kernel here; all others go through the plain loop.
  if (vector && count >= 4 && db == 0 && da == 65536) {
    i = NearestRowOver4(dst, count, tex + (b >> 16) * stride + (a >> 16), tint);
    a += i * 65536;
  }
#else
  (void)vector;
#endif
  for (; i < count; ++i) {
    uint32_t p = tex[(b >> 16) * stride + (a >> 16)];
    if (p) dst[i] = Over(Apply(tint, p), dst[i]);
    a = Step(a, da);
    b = Step(b, db);
  }
}

}  // namespace engine::spans
