/*
 * Draws on the CPU into an array of premultiplied 32-bit pixels: solid rectangles, textured quads
 * and triangles. MakeTexture prepares a picture once, adding a clear border and noting where its
 * visible and opaque texels lie; DrawQuad and MarkCover use those notes to skip work. For a quad,
 * QuadMapping turns screen rows into texel positions, and DrawQuad narrows each row to the pixels
 * worth sampling before handing it to the spans functions. A cover table links the calls of a
 * frame: MarkCover has to fill it before ClearRect and DrawQuad use it to leave out tiles that a
 * later call paints opaque.
 */
#include "platform/render/SoftRaster.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>

#include "platform/render/SoftSpans.h"

namespace engine {

namespace {

// Atomic, so textures made on different threads still get different ids.
std::atomic<uint64_t> g_nextTextureId{1};
// Shared by all targets; DrawQuad reads it once per call, so a switch never changes the path in
// the middle of a quad.
std::atomic<bool> g_vectorSpans{true};

// Factors run from 0 to 256, so that 256 is exactly one and a shift can replace a division. The
// colour factors include alpha because the texels are premultiplied: white at alpha 0.5 gives 128
// in all four. Alpha under 1/512 rounds to 0, which DrawQuad takes as nothing to draw.
spans::Tint TintOf(const Color& c) {
  auto f = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 256.0f + 0.5f); };
  spans::Tint t;
  float a = std::clamp(c.a, 0.0f, 1.0f);
  t.a = f(a);
  t.r = f(c.r * a);
  t.g = f(c.g * a);
  t.b = f(c.b * a);
  t.identity = t.r == 256 && t.g == 256 && t.b == 256 && t.a == 256;
  return t;
}

// Packs alpha in the top byte, then red, green and blue. Adding 127 before dividing by 255 rounds
// to nearest, and a channel never ends above alpha: 255 at alpha 128 gives 128.
uint32_t Premultiplied(const Color& c) {
  uint32_t a = Color::ToByte(c.a);
  uint32_t r = (uint32_t(Color::ToByte(c.r)) * a + 127) / 255;
  uint32_t g = (uint32_t(Color::ToByte(c.g)) * a + 127) / 255;
  uint32_t b = (uint32_t(Color::ToByte(c.b)) * a + 127) / 255;
  return (a << 24) | (r << 16) | (g << 8) | b;
}

// The clamp keeps the cast to an integer defined for huge values. The cast cuts towards zero, so
// only positive fractions need the step up: 2.3 becomes 2, then 3, while -2.3 is already right at
// -2.
inline int64_t Ceil(double v) {
  v = std::clamp(v, -1e9, 1e9);
  int64_t c = int64_t(v);
  return double(c) < v ? c + 1 : c;
}
// The mirror of Ceil: here negative fractions need the step, so -2.3 becomes -2, then -3.
inline int64_t Floor(double v) {
  v = std::clamp(v, -1e9, 1e9);
  int64_t c = int64_t(v);
  return double(c) > v ? c - 1 : c;
}

// Where a quad's pixels sample its texture: fixed point texel coordinates at
// x = 0 of a row, and the step per pixel; both depend only on the row.
struct QuadMapping {
  double uy0, uyStep, vy0, vyStep;  // texel coordinate at x = 0, as a function of y
  int64_t du, dv;                   // per pixel, 16.16
  // Stays false when the constructor gives up early; du and dv are then unset, so test this before
  // using them.
  bool ok = false;

  // Inverts the matrix of the two edges to get from a pixel centre back to a texel. With u from 0
  // to 100, origin.x 10 and an upright quad 200 pixels wide, a pixel is half a texel: du is 32768,
  // uy0 is -4.75, and pixel 10 samples u = 0.25.
  QuadMapping(float u0, float v0, float u1, float v1, glm::vec2 origin, glm::vec2 ex, glm::vec2 ey) {
    double det = double(ex.x) * ey.y - double(ex.y) * ey.x;
    // Edges that are parallel or without length enclose no area and have no inverse.
    if (std::fabs(det) < 1e-6) return;
    double isx = ey.y / det, isy = -ey.x / det, itx = -ex.y / det, ity = ex.x / det;
    double su = double(u1) - u0, sv = double(v1) - v0;
    // u(x, y) = u0 + su·(isx·(x + 0.5 - ox) + isy·(y + 0.5 - oy)), likewise v.
    uy0 = u0 + su * (isx * (0.5 - origin.x) + isy * (0.5 - origin.y));
    uyStep = su * isy;
    vy0 = v0 + sv * (itx * (0.5 - origin.x) + ity * (0.5 - origin.y));
    vyStep = sv * ity;
    double fu = std::round(su * isx * 65536.0), fv = std::round(sv * itx * 65536.0);
    // Past these the quad is squeezed to thousands of texels a pixel: not worth drawing.
    if (std::fabs(fu) > double(1 << 30) || std::fabs(fv) > double(1 << 30)) return;
    du = int64_t(fu);
    dv = int64_t(fv);
    // Bounded so that no row's fixed point position leaves 64 bits.
    ok = std::fabs(uy0) < 1e9 && std::fabs(vy0) < 1e9 && std::fabs(uyStep) < 1e5 && std::fabs(vyStep) < 1e5;
  }
  // Truncated, not rounded: a 65536th of a texel matters only in being the same every time.
  int64_t U(int y) const { return int64_t((uy0 + uyStep * y) * 65536.0); }
  int64_t V(int y) const { return int64_t((vy0 + vyStep * y) * 65536.0); }
};

// Grows a rectangle of opaque texels from the middle texel, a side at a time.
void FindOpaqueMiddle(SoftTexture& t) {
  auto opaque = [&](int x, int y) { return (t.texel0()[size_t(y) * size_t(t.stride) + size_t(x)] >> 24) == 255; };
  // With a middle texel that is not fully opaque, t.opaque is left as it was and no rectangle is
  // looked for.
  int x0 = t.width / 2, y0 = t.height / 2;
  if (t.width < 2 || t.height < 2 || !opaque(x0, y0)) return;
  int x1 = x0, y1 = y0;  // inclusive
  auto column = [&](int x) {
    for (int y = y0; y <= y1; ++y)
      if (!opaque(x, y)) return false;
    return true;
  };
  auto row = [&](int y) {
    for (int x = x0; x <= x1; ++x)
      if (!opaque(x, y)) return false;
    return true;
  };
  // Each round tries the four sides against the rectangle as grown so far, and the loop ends after
  // a round in which none could move. The result is a good rectangle, not necessarily the largest
  // one.
  for (bool grown = true; grown;) {
    grown = false;
    if (x0 > 0 && column(x0 - 1)) grown = true, --x0;
    if (x1 < t.width - 1 && column(x1 + 1)) grown = true, ++x1;
    if (y0 > 0 && row(y0 - 1)) grown = true, --y0;
    if (y1 < t.height - 1 && row(y1 + 1)) grown = true, ++y1;
  }
  // A sample is opaque when its four texels are: the top-left one in [x0, x1) × [y0, y1).
  if (x1 > x0 && y1 > y0) {
    // The far sides are exclusive for samples: if columns 3 to 8 are opaque this stores 3 and 8,
    // since a sample starting in column 7 already reads column 8.
    t.opaque[0] = float(x0);
    t.opaque[1] = float(y0);
    t.opaque[2] = float(x1);
    t.opaque[3] = float(y1);
  }
}

}  // namespace

// Rectangles that do not meet give an end before the start (0 to 10 with 20 to 30 gives 20 to 10),
// so check empty() before looping over the result.
PixelRect PixelRect::Intersect(const PixelRect& o) const {
  return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
}

void SoftTarget::SetVectorSpans(bool on) { g_vectorSpans = on; }
bool SoftTarget::vectorSpans() { return g_vectorSpans; }

// A new target is opaque black, with the clip open to the whole of it.
SoftTarget::SoftTarget(int width, int height)
    : width_(width), height_(height), pixels_(size_t(width) * size_t(height), 0xFF000000u), clip_(all()) {}

// Expects image.rgba to hold four bytes a pixel, rows without padding and colour not yet
// multiplied by alpha.
SoftTexture SoftTarget::MakeTexture(const PixelImage& image, bool smooth) {
  SoftTexture t;
  t.width = image.width;
  t.height = image.height;
  // One clear texel is added on each side, so bilinear filtering can read column -1 or column
  // width and fade out without a bounds check.
  t.stride = image.width + 2;
  t.id = g_nextTextureId.fetch_add(1);
  t.smooth = smooth;
  t.pixels.assign(size_t(t.stride) * size_t(image.height + 2), 0u);
  // First 1 and last 0 mean a row with nothing visible. Entries are shifted by one so that the
  // border rows have theirs too, and those stay empty.
  t.rowFirst.assign(size_t(image.height + 2), 1);
  t.rowLast.assign(size_t(image.height + 2), 0);
  bool any = false;
  // Starts inside out, so the first visible row sets both limits.
  for (auto& r : t.reach) {
    r[0] = 1e9f;
    r[1] = -1e9f;
  }
  for (int y = 0; y < image.height; ++y) {
    uint32_t* row = t.pixels.data() + size_t(y + 1) * size_t(t.stride) + 1;
    const uint8_t* src = &image.rgba[size_t(y) * size_t(image.width) * 4];
    int first = -1, last = -2;
    for (int x = 0; x < image.width; ++x, src += 4) {
      uint32_t a = src[3];
      // A fully transparent texel stays zero whatever colour it carries, so hidden colours cannot
      // bleed in through filtering.
      if (a == 0) continue;
      uint32_t r = (src[0] * a + 127) / 255, g = (src[1] * a + 127) / 255, b = (src[2] * a + 127) / 255;
      row[x] = (a << 24) | (r << 16) | (g << 8) | b;
      if (first < 0) first = x;
      last = x;
    }
    if (first >= 0) {
      any = true;
      // Widens one of the four ranges outside which samples are clear: a, b, a + b and a − b,
      // where a and b are the column and row position of a sample's top-left texel. Together they
      // form an octagon around the visible texels.
      auto grow = [&](int k, float lo, float hi) {
        t.reach[k][0] = std::min(t.reach[k][0], lo);
        t.reach[k][1] = std::max(t.reach[k][1], hi);
      };
      // A sample also reads the next column and row, so it can touch visible texels from one
      // before the first up to one past the last: columns 3 to 5 are reached from 2 up to 6.
      grow(0, float(first - 1), float(last + 1));
      grow(1, float(y - 1), float(y + 1));
      // The sums and differences combine the column and row limits, hence 2 instead of 1. With
      // columns 3 to 5 in row 2, a + b runs from 3 to 9 and a − b from -1 to 5.
      grow(2, float(first + y - 2), float(last + y + 2));
      grow(3, float(first - y - 2), float(last - y + 2));
      t.rowFirst[size_t(y + 1)] = first;
      t.rowLast[size_t(y + 1)] = last;
    }
  }
  // Left inside out, the limits would be swapped by DrawQuad's narrow into a huge range that trims
  // nothing.
  if (!any) {
    for (auto& r : t.reach) r[0] = r[1] = 0;
  }
  // Has to come after the texels are written, as it reads their alpha.
  FindOpaqueMiddle(t);
  return t;
}

// With a cover table, tiles holding a call number of 0 or more keep their old pixels, because that
// call will overwrite them. The same table must then be used for drawing, and that call must
// really be drawn, or the old picture shows through. Without a table the whole rectangle is
// cleared.
void SoftTarget::ClearRect(const PixelRect& rect, uint32_t rgb, const int32_t* cover) {
  PixelRect r = rect.Intersect(all());
  if (r.empty()) return;
  for (int y = r.y0; y < r.y1; ++y) {
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    if (!cover) {
      std::fill(row + r.x0, row + r.x1, 0xFF000000u | rgb);
      continue;
    }
    const int32_t* tiles = cover + size_t(y >> kCoverShift) * size_t(coverColumns());
    for (int x = r.x0; x < r.x1;) {
      // Goes up to the next tile boundary or the rectangle's end, so a rectangle may start and
      // stop inside a tile.
      int end = std::min(r.x1, ((x >> kCoverShift) + 1) << kCoverShift);
      if (tiles[x >> kCoverShift] < 0) std::fill(row + x, row + end, 0xFF000000u | rgb);
      x = end;
    }
  }
}

// Kept within the target, which is what lets the drawing methods write to rows without checking
// bounds again.
void SoftTarget::SetClip(const PixelRect& clip) { clip_ = clip.Intersect(all()); }

// Rounds the edges, not the size, to the nearest pixel: x 10.4 with width 20.2 becomes 10 to 31.
// The limit of a million keeps the casts in range.
PixelRect SoftTarget::ClipOf(const RectF& c) {
  auto round = [](float v) { return int(std::clamp(std::floor(v + 0.5f), -1e6f, 1e6f)); };
  PixelRect r{round(c.x), round(c.y), round(c.x + c.w), round(c.y + c.h)};
  // A negative size collapses to an empty rectangle instead of an inverted one.
  r.x1 = std::max(r.x1, r.x0);
  r.y1 = std::max(r.y1, r.y0);
  return r;
}

PixelRect SoftTarget::RectBounds(const RectF& r) {
  // Pixels whose centres fall inside.
  auto edge = [](float v) { return int(std::clamp(std::ceil(v - 0.5f), -1e6f, 1e6f)); };
  // The start is included and the end is not, so rectangles with a common edge neither overlap nor
  // leave a gap. From 10.6 to 12.6 gives 11 to 13: pixels 11 and 12, with centres at 11.5 and
  // 12.5.
  return {edge(r.x), edge(r.y), edge(r.x + r.w), edge(r.y + r.h)};
}

void SoftTarget::FillRect(const RectF& r, const Color& color) {
  PixelRect p = RectBounds(r).Intersect(clip_);
  if (p.empty()) return;
  uint32_t src = Premultiplied(color);
  if ((src >> 24) == 0) return;
  for (int y = p.y0; y < p.y1; ++y) {
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    if ((src >> 24) == 255) {
      std::fill(row + p.x0, row + p.x1, src);
    } else {
      for (int x = p.x0; x < p.x1; ++x) row[x] = spans::Over(src, row[x]);
    }
  }
}

// The quad is origin + s·ex + t·ey for s and t from 0 to 1, so ex and ey are whole edges, and u
// and v count texels. The result may be too large but is meant never to be too small, as DrawQuad
// looks at no pixel outside it.
PixelRect SoftTarget::QuadBounds(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                                 glm::vec2 ex, glm::vec2 ey) {
  // Filtering reaches half a texel past the picture's edge.
  float su = std::fabs(u1 - u0), sv = std::fabs(v1 - v0);
  // Written as a negated test so that NaN is turned away along with zero, which would be divided
  // by below.
  if (!(su > 0) || !(sv > 0)) return {};
  float gs = tex.smooth ? 0.5f / su : 0.0f, gt = tex.smooth ? 0.5f / sv : 0.0f;
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (float s : {-gs, 1 + gs}) {
    for (float t : {-gt, 1 + gt}) {
      glm::vec2 p = origin + s * ex + t * ey;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  if (!std::isfinite(minX) || !std::isfinite(maxX) || !std::isfinite(minY) || !std::isfinite(maxY)) return {};
  // The extra pixel absorbs float rounding; DrawQuad finds the exact span itself.
  auto lo = [](float v) { return int(std::clamp(std::floor(v) - 1.0f, -1e6f, 1e6f)); };
  auto hi = [](float v) { return int(std::clamp(std::ceil(v) + 1.0f, -1e6f, 1e6f)); };
  return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

// Works row by row: find in floating point the span whose samples may be read, trim what is clear,
// settle the ends in integers, then draw the runs that no later call covers. Quads too thin or too
// strongly squeezed for QuadMapping are skipped.
void SoftTarget::DrawQuad(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                          glm::vec2 ex, glm::vec2 ey, const Color& color) {
  if (tex.width <= 0 || tex.height <= 0) return;
  spans::Tint tint = TintOf(color);
  if (tint.a == 0) return;
  PixelRect box = QuadBounds(tex, u0, v0, u1, v1, origin, ex, ey).Intersect(clip_);
  if (box.empty()) return;
  QuadMapping m(u0, v0, u1, v1, origin, ex, ey);
  if (!m.ok) return;
  // The texels the call may read; a part of the texture stops at its own edge.
  int tu0 = std::clamp(int(std::floor(std::min(u0, u1))), 0, tex.width);
  // Partly used texels count: u from 10.2 to 20.5 gives texels 10 up to, not including, 21.
  int tu1 = std::clamp(int(std::ceil(std::max(u0, u1))), tu0, tex.width);
  int tv0 = std::clamp(int(std::floor(std::min(v0, v1))), 0, tex.height);
  int tv1 = std::clamp(int(std::ceil(std::max(v0, v1))), tv0, tex.height);
  if (tu0 >= tu1 || tv0 >= tv1) return;
  bool whole = tu0 == 0 && tv0 == 0 && tu1 == tex.width && tv1 == tex.height;
  bool smooth = tex.smooth;
  // Sample ranges: bilinear needs its top-left texel in [first - 1, last]; nearest its texel in range.
  const int64_t half = smooth ? 32768 : 0;
  // Texel centres lie at .5, so taking half off makes the whole part of the position the top-left
  // texel. For a whole smooth texture 100 wide, positions from -1 up to 100 pass, which reads at
  // most the clear border at -1 and 100.
  int64_t aLo = (int64_t(tu0) - (smooth ? 1 : 0)) << 16, aHi = int64_t(tu1) << 16;
  int64_t bLo = (int64_t(tv0) - (smooth ? 1 : 0)) << 16, bHi = int64_t(tv1) << 16;
  if (smooth && !whole) {  // no clear border to lean on: only samples wholly inside
    // For texels 10 to 19 the positions run from 10 up to 19, so the second texel read is 19 at
    // most and a neighbouring picture in the same texture does not bleed in.
    aLo = int64_t(tu0) << 16;
    aHi = int64_t(tu1 - 1) << 16;
    bLo = int64_t(tv0) << 16;
    bHi = int64_t(tv1 - 1) << 16;
    // A part one texel wide would have an empty range; one step is left, so a sample exactly on
    // the texel's centre still passes.
    if (aHi <= aLo) aHi = aLo + 1;
    if (bHi <= bLo) bHi = bLo + 1;
  }
  const uint32_t* texels = tex.texel0();
  const bool vector = g_vectorSpans.load(std::memory_order_relaxed);
  // Along a row, a, b, a + b and a − b (in 16.16 texels) change by these per pixel.
  const double slope[4] = {double(m.du), double(m.dv), double(m.du + m.dv), double(m.du - m.dv)};
  double inverse[4];
  for (int k = 0; k < 4; ++k) inverse[k] = slope[k] == 0 ? 0 : 1.0 / slope[k];
  const bool trim = smooth && whole;
  for (int y = box.y0; y < box.y1; ++y) {
    int64_t a0 = m.U(y) - half, b0 = m.V(y) - half;
    const double start[4] = {double(a0), double(b0), double(a0 + b0), double(a0 - b0)};
    // The span as found in floating point, widened by `margin` pixels each way.
    double xl = box.x0, xh = box.x1 - 1;
    // Keeps the pixels where start + slope·x lies from L up to H. In texels, start -5 and slope
    // 0.5 with limits 0 and 100 give pixels 10 to 210. With no slope the whole row is in or out,
    // and out is written as an end before the start.
    auto narrow = [&](int k, double L, double H, double margin) {
      if (slope[k] == 0) {
        if (start[k] < L || start[k] >= H) xh = xl - 1;
        return;
      }
      double p = (L - start[k]) * inverse[k], q = (H - start[k]) * inverse[k];
      // A mirrored or turned quad can run backwards through the texture, which swaps the two
      // crossings.
      if (p > q) std::swap(p, q);
      xl = std::max(xl, p - margin);
      xh = std::min(xh, q + margin);
    };
    narrow(0, double(aLo), double(aHi), 0);
    narrow(1, double(bLo), double(bHi), 0);
    if (trim) {
      if (m.dv != 0) {
        // Turned: past the octagon every sample is clear; a pixel of margin keeps this safe.
        for (int k = 0; k < 4; ++k) narrow(k, double(tex.reach[k][0]) * 65536.0, double(tex.reach[k][1]) * 65536.0, 1);
      } else if (xl <= xh) {
        // Not turned: two texel rows for the whole span; skip what is clear in both.
        int ty = int(b0 >> 16);
        // The row position does not change here and has passed the limits above, so ty is between
        // -1 and height - 1, and both indexes fit the tables of height + 2 entries. This relies on
        // the check that the span is not already empty.
        size_t r0 = size_t(ty + 1), r1 = r0 + 1;
        bool has0 = tex.rowFirst[r0] <= tex.rowLast[r0], has1 = tex.rowFirst[r1] <= tex.rowLast[r1];
        if (!has0 && !has1) continue;
        // The extreme values keep an empty row from affecting the limits of the other one.
        int first = std::min(has0 ? tex.rowFirst[r0] : INT32_MAX, has1 ? tex.rowFirst[r1] : INT32_MAX);
        int last = std::max(has0 ? tex.rowLast[r0] : INT32_MIN, has1 ? tex.rowLast[r1] : INT32_MIN);
        narrow(0, double(first - 1) * 65536.0, double(last + 1) * 65536.0, 1);
      }
    }
    // The negated form also drops a row whose limits came out as NaN.
    if (!(xl <= xh)) continue;
    int lo = int(std::max<int64_t>(box.x0, Ceil(xl))), hi = int(std::min<int64_t>(box.x1 - 1, Floor(xh)));
    // Then moved in until every sample passes in integers: none ever leaves the texture.
    auto inside = [&](int x) {
      // The position moves evenly along the row, so once both ends pass, every pixel between them
      // passes too.
      int64_t a = a0 + m.du * x, b = b0 + m.dv * x;
      return a >= aLo && a < aHi && b >= bLo && b < bHi;
    };
    while (lo <= hi && !inside(lo)) ++lo;
    while (hi >= lo && !inside(hi)) --hi;
    if (lo > hi) continue;
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    auto draw = [&](int x0, int x1) {
      // The check above bounds the positions, so they fit 32 bits for textures up to 32768 texels
      // a side; the steps fit through QuadMapping's own limit.
      int32_t a = int32_t(a0 + m.du * x0), b = int32_t(b0 + m.dv * x0);
      if (smooth) {
        spans::BilinearOver(row + x0, x1 - x0 + 1, texels, tex.stride, a, b, int32_t(m.du), int32_t(m.dv), tint,
                            vector);
      } else {
        spans::NearestOver(row + x0, x1 - x0 + 1, texels, tex.stride, a, b, int32_t(m.du), int32_t(m.dv), tint,
                           vector);
      }
    };
    if (!cover_) {
      draw(lo, hi);
      continue;
    }
    // Runs of tiles that no later call covers.
    const int32_t* tiles = cover_ + size_t(y >> kCoverShift) * size_t(coverColumns());
    for (int x = lo; x <= hi;) {
      int end = std::min(hi, ((x >> kCoverShift) << kCoverShift) + kCoverTile - 1);
      // Strictly greater: a tile marked with this call's own number is the one this call has to
      // paint.
      if (tiles[x >> kCoverShift] > coverCall_) {
        x = end + 1;
        continue;
      }
      while (end < hi && tiles[(end + 1) >> kCoverShift] <= coverCall_) end = std::min(hi, end + kCoverTile);
      // Neighbouring tiles still to be painted are joined into one run, to save calls to the span
      // functions.
      draw(x, end);
      x = end + 1;
    }
  }
}

// Writes the call's number into the tiles it fills completely with opaque pixels. A later mark
// replaces an earlier one, so calls must be marked in drawing order for a tile to end with its
// last cover.
void SoftTarget::MarkCover(const SoftTexture& tex, float u0, float v0, float u1, float v1, glm::vec2 origin,
                           glm::vec2 ex, glm::vec2 ey, const Color& tint, const PixelRect& bounds, int32_t call,
                           int32_t* tiles) const {
  // Only the tint's alpha matters here, since a coloured tint leaves an opaque texel opaque.
  if (!tex.smooth || TintOf(tint).a != 256 || !(tex.opaque[2] > tex.opaque[0]) || !(tex.opaque[3] > tex.opaque[1]))
    return;
  // The picture must be used whole, though it may be mirrored, as the smaller and larger ends are
  // compared.
  if (std::min(u0, u1) != 0 || std::min(v0, v1) != 0 || std::max(u0, u1) != float(tex.width) ||
      std::max(v0, v1) != float(tex.height))
    return;
  QuadMapping m(u0, v0, u1, v1, origin, ex, ey);
  if (!m.ok) return;
  double su = double(u1) - u0, sv = double(v1) - v0;
  // The opaque rectangle on the screen, to bound the tiles looked at.
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (float a : {tex.opaque[0], tex.opaque[2]}) {
    for (float b : {tex.opaque[1], tex.opaque[3]}) {
      // Adding 0.5 turns a sample position back into a texel coordinate, undoing the half taken
      // off when sampling.
      glm::vec2 p = origin + float((a + 0.5 - u0) / su) * ex + float((b + 0.5 - v0) / sv) * ey;
      minX = std::min(minX, p.x);
      maxX = std::max(maxX, p.x);
      minY = std::min(minY, p.y);
      maxY = std::max(maxY, p.y);
    }
  }
  // Cutting to bounds matters as much as the opaque area: a tile the call reaches only in part
  // must not count as covered.
  PixelRect area = PixelRect{int(std::floor(std::max(minX, -1.0f))), int(std::floor(std::max(minY, -1.0f))),
                             int(std::ceil(std::min(maxX, 1e6f))), int(std::ceil(std::min(maxY, 1e6f)))}
                       .Intersect(bounds)
                       .Intersect(all());
  if (area.empty()) return;
  // Tiles wholly inside: their corner pixels' samples lie in the opaque rectangle (the
  // mapping is affine, so every pixel between does too).
  const double e = 1e-3;
  // Drawn in by a thousandth of a texel, far more than a 16.16 step, so that rounding here cannot
  // mark a tile whose edge DrawQuad samples outside the opaque texels.
  const double ax0 = tex.opaque[0] + e, ax1 = tex.opaque[2] - e, by0 = tex.opaque[1] + e, by1 = tex.opaque[3] - e;
  const double du = double(m.du) / 65536.0, dv = double(m.dv) / 65536.0;
  auto inside = [&](int x, int y) {
    double a = (m.uy0 + m.uyStep * y) + du * x - 0.5, b = (m.vy0 + m.vyStep * y) + dv * x - 0.5;
    return a >= ax0 && a < ax1 && b >= by0 && b < by1;
  };
  const int columns = coverColumns();
  // The first tile is rounded up and the last must end within the area, so partly touched tiles at
  // the rim are left out.
  for (int ty = (area.y0 + kCoverTile - 1) >> kCoverShift; ((ty + 1) << kCoverShift) <= area.y1; ++ty) {
    int y0 = ty << kCoverShift, y1 = y0 + kCoverTile - 1;
    for (int tx = (area.x0 + kCoverTile - 1) >> kCoverShift; ((tx + 1) << kCoverShift) <= area.x1; ++tx) {
      int x0 = tx << kCoverShift, x1 = x0 + kCoverTile - 1;
      if (inside(x0, y0) && inside(x1, y0) && inside(x0, y1) && inside(x1, y1)) tiles[ty * columns + tx] = call;
    }
  }
}

// An index out of range is passed over by itself, while DrawTriangles drops its whole triangle, so
// the bounds can be larger than what is drawn but not miss a drawn vertex.
PixelRect SoftTarget::TrianglesBounds(const Vertex* v, int vertexCount, const int* idx, int indexCount) {
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (int i = 0; i + 2 < indexCount; i += 3) {
    for (int k = 0; k < 3; ++k) {
      int j = idx[i + k];
      if (j < 0 || j >= vertexCount) continue;
      minX = std::min(minX, v[j].position.x);
      maxX = std::max(maxX, v[j].position.x);
      minY = std::min(minY, v[j].position.y);
      maxY = std::max(maxY, v[j].position.y);
    }
  }
  // True when no usable vertex was found, as the limits are then still inside out.
  if (!(minX <= maxX) || !(minY <= maxY)) return {};
  auto lo = [](float f) { return int(std::clamp(std::floor(f), -1e6f, 1e6f)); };
  auto hi = [](float f) { return int(std::clamp(std::ceil(f), -1e6f, 1e6f)); };
  return {lo(minX), lo(minY), hi(maxX), hi(maxY)};
}

// Triangles are blended in index order, and one or two indices left over at the end are ignored.
void SoftTarget::DrawTriangles(const SoftTexture* tex, const Vertex* v, int vertexCount, const int* idx,
                               int indexCount) {
  for (int i = 0; i + 2 < indexCount; i += 3) {
    int a = idx[i], b = idx[i + 1], c = idx[i + 2];
    if (a < 0 || b < 0 || c < 0 || a >= vertexCount || b >= vertexCount || c >= vertexCount) continue;
    Triangle(tex, v[a], v[b], v[c]);
  }
}

// The first vertex's colour holds for the whole triangle; only uv is interpolated. Here uv runs
// from 0 to 1 across the texture, unlike DrawQuad's texel coordinates, and the nearest texel is
// taken even from a smooth texture.
void SoftTarget::Triangle(const SoftTexture* tex, const Vertex& a, const Vertex& b, const Vertex& c) {
  const Vertex* A = &a;
  const Vertex* B = &b;
  const Vertex* C = &c;
  // Gives twice the signed area of p, q and the point, so its sign tells the side: (0,0), (4,0)
  // and (0,3) give 12.
  auto edge = [](glm::vec2 p, glm::vec2 q, float x, float y) { return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x); };
  float area = edge(A->position, B->position, C->position.x, C->position.y);
  if (std::fabs(area) < 1e-6f || !std::isfinite(area)) return;
  // Swapping two corners makes the area positive, so either winding is drawn with the same inside
  // test. It must happen before p0 to p2 are taken.
  if (area < 0) {
    std::swap(B, C);
    area = -area;
  }
  glm::vec2 p0 = A->position, p1 = B->position, p2 = C->position;
  int x0 = std::max(clip_.x0, int(std::floor(std::min({p0.x, p1.x, p2.x}))));
  int x1 = std::min(clip_.x1, int(std::ceil(std::max({p0.x, p1.x, p2.x}))));
  int y0 = std::max(clip_.y0, int(std::floor(std::min({p0.y, p1.y, p2.y}))));
  int y1 = std::min(clip_.y1, int(std::ceil(std::max({p0.y, p1.y, p2.y}))));
  if (x0 >= x1 || y0 >= y1) return;
  uint32_t flat = Premultiplied(a.color);
  spans::Tint tint = TintOf(a.color);
  for (int y = y0; y < y1; ++y) {
    float py = float(y) + 0.5f;
    uint32_t* row = &pixels_[size_t(y) * size_t(width_)];
    for (int x = x0; x < x1; ++x) {
      float px = float(x) + 0.5f;
      float w0 = edge(p1, p2, px, py), w1 = edge(p2, p0, px, py), w2 = edge(p0, p1, px, py);
      // A centre exactly on an edge counts as inside.
      if (w0 < 0 || w1 < 0 || w2 < 0) continue;
      uint32_t src = flat;
      if (tex) {
        // Each weight belongs to the corner opposite its edge, and the three add up to area, so
        // the division makes them fractions of one.
        glm::vec2 uv = (A->uv * w0 + B->uv * w1 + C->uv * w2) / area;
        // At uv 1 the product is the width itself, which the clamp brings back to the last texel.
        int tx = std::clamp(int(uv.x * float(tex->width)), 0, tex->width - 1);
        int ty = std::clamp(int(uv.y * float(tex->height)), 0, tex->height - 1);
        src = spans::Apply(tint, tex->texel0()[size_t(ty) * size_t(tex->stride) + size_t(tx)]);
      }
      if ((src >> 24) == 0) continue;
      row[x] = spans::Over(src, row[x]);
    }
  }
}

}  // namespace engine
