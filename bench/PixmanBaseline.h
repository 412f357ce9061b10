#pragma once
// The yardstick for the off-screen raster: pixman composites the same list of drawing
// calls (the same pictures, transforms and tints, bilinear for pictures, nearest for
// texts, transparent outside each picture) into an x8r8g8b8 frame of the same size.
#include <pixman.h>

#include <cstdint>
#include <cstdlib>
#include <unordered_map>
#include <vector>

#include "platform/render/DrawList.h"

namespace bench {

class PixmanBaseline {
 public:
  PixmanBaseline(int width, int height) : width_(width), height_(height), pixels_(size_t(width) * size_t(height)) {
    dst_ = pixman_image_create_bits(PIXMAN_x8r8g8b8, width, height, pixels_.data(), width * 4);
    scratch_ = pixman_image_create_bits(PIXMAN_a8r8g8b8, width, height, nullptr, width * 4);
  }
  ~PixmanBaseline() {
    for (auto& [id, image] : images_) pixman_image_unref(image);
    pixman_image_unref(scratch_);
    pixman_image_unref(dst_);
  }
  PixmanBaseline(const PixmanBaseline&) = delete;
  PixmanBaseline& operator=(const PixmanBaseline&) = delete;

  // The pictures' pixman images are made on first use, outside the timing that matters.
  void Draw(const engine::DrawList& list, uint32_t backgroundRgb) {
    pixman_color_t bg = Color16(0xFF000000u | backgroundRgb);
    pixman_rectangle16_t all{0, 0, uint16_t(width_), uint16_t(height_)};
    pixman_image_fill_rectangles(PIXMAN_OP_SRC, dst_, &bg, 1, &all);
    for (const engine::DrawCommand& c : list.commands()) {
      const engine::PixelRect& b = c.bounds;
      switch (c.kind) {
        case engine::DrawCommand::Kind::Quad: Quad(c); break;
        case engine::DrawCommand::Kind::Rect: {
          pixman_color_t color = Color16(Premultiplied(c.color));
          engine::PixelRect r = engine::SoftTarget::RectBounds(c.rect).Intersect(b);
          if (r.empty()) break;
          pixman_rectangle16_t rect{int16_t(r.x0), int16_t(r.y0), uint16_t(r.x1 - r.x0), uint16_t(r.y1 - r.y0)};
          pixman_image_fill_rectangles(PIXMAN_OP_OVER, dst_, &color, 1, &rect);
          break;
        }
        case engine::DrawCommand::Kind::Triangles: Triangles(list, c); break;
      }
    }
  }
  const uint32_t* pixels() const { return pixels_.data(); }

 private:
  static uint32_t Premultiplied(const engine::Color& c) {
    uint32_t a = engine::Color::ToByte(c.a);
    auto ch = [a](float v) { return (uint32_t(engine::Color::ToByte(v)) * a + 127) / 255; };
    return (a << 24) | (ch(c.r) << 16) | (ch(c.g) << 8) | ch(c.b);
  }
  static pixman_color_t Color16(uint32_t argb) {
    auto w = [](uint32_t v) { return uint16_t(v * 0x101); };
    return {w((argb >> 16) & 0xFF), w((argb >> 8) & 0xFF), w(argb & 0xFF), w(argb >> 24)};
  }
  pixman_image_t* ImageOf(const engine::SoftTexture& t) {
    auto it = images_.find(t.id);
    if (it != images_.end()) return it->second;
    // The texels themselves, without the raster's clear border.
    auto* bits = const_cast<uint32_t*>(t.texel0());
    pixman_image_t* image = pixman_image_create_bits(PIXMAN_a8r8g8b8, t.width, t.height, bits, t.stride * 4);
    pixman_image_set_repeat(image, PIXMAN_REPEAT_NONE);
    pixman_image_set_filter(image, t.smooth ? PIXMAN_FILTER_BILINEAR : PIXMAN_FILTER_NEAREST, nullptr, 0);
    images_.emplace(t.id, image);
    return image;
  }
  void Quad(const engine::DrawCommand& c) {
    pixman_image_t* src = ImageOf(*c.texture);
    // Destination point → texel coordinate, the inverse of the quad's placement.
    double det = double(c.ex.x) * c.ey.y - double(c.ex.y) * c.ey.x;
    if (std::abs(det) < 1e-6) return;
    double isx = c.ey.y / det, isy = -c.ey.x / det, itx = -c.ex.y / det, ity = c.ex.x / det;
    double su = double(c.u1) - c.u0, sv = double(c.v1) - c.v0;
    pixman_transform_t m;
    pixman_transform_init_identity(&m);
    m.matrix[0][0] = pixman_double_to_fixed(su * isx);
    m.matrix[0][1] = pixman_double_to_fixed(su * isy);
    m.matrix[0][2] = pixman_double_to_fixed(c.u0 - su * (isx * c.origin.x + isy * c.origin.y));
    m.matrix[1][0] = pixman_double_to_fixed(sv * itx);
    m.matrix[1][1] = pixman_double_to_fixed(sv * ity);
    m.matrix[1][2] = pixman_double_to_fixed(c.v0 - sv * (itx * c.origin.x + ity * c.origin.y));
    pixman_image_set_transform(src, &m);
    const engine::PixelRect& b = c.bounds;
    uint32_t tint = Premultiplied(c.color);
    uint32_t a = tint >> 24;
    if (tint == 0xFFFFFFFFu || tint == a * 0x01010101u) {
      // Untinted or only faded: one pass, the fade as a plain mask.
      pixman_image_t* mask = nullptr;
      if (tint != 0xFFFFFFFFu) {
        pixman_color_t t = Color16(tint);
        mask = pixman_image_create_solid_fill(&t);
      }
      pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst_, b.x0, b.y0, 0, 0, b.x0, b.y0, b.x1 - b.x0,
                               b.y1 - b.y0);
      if (mask) pixman_image_unref(mask);
      return;
    }
    pixman_color_t t = Color16(tint);
    if (!c.texture->smooth) {
      // Texts are white glyphs: the tint through the glyphs' alpha, in one pass.
      pixman_image_t* colour = pixman_image_create_solid_fill(&t);
      pixman_image_composite32(PIXMAN_OP_OVER, colour, src, dst_, 0, 0, b.x0, b.y0, b.x0, b.y0, b.x1 - b.x0,
                               b.y1 - b.y0);
      pixman_image_unref(colour);
      return;
    }
    // Coloured pictures: texels times the tint, channel by channel, into a scratch frame, then over.
    pixman_image_t* mask = pixman_image_create_solid_fill(&t);
    pixman_image_set_component_alpha(mask, 1);
    pixman_image_composite32(PIXMAN_OP_SRC, src, mask, scratch_, b.x0, b.y0, 0, 0, b.x0, b.y0, b.x1 - b.x0,
                             b.y1 - b.y0);
    pixman_image_unref(mask);
    pixman_image_composite32(PIXMAN_OP_OVER, scratch_, nullptr, dst_, b.x0, b.y0, 0, 0, b.x0, b.y0, b.x1 - b.x0,
                             b.y1 - b.y0);
  }
  void Triangles(const engine::DrawList& list, const engine::DrawCommand& c) {
    // Filled in their first vertex's colour (the UI's shapes are single-coloured).
    const engine::Vertex* v = list.vertices(c);
    const int* idx = list.indices(c);
    tris_.clear();
    for (uint32_t i = 0; i + 2 < c.indexCount; i += 3) {
      auto p = [&](int k) {
        const engine::Vertex& q = v[idx[i + k]];
        return pixman_point_fixed_t{pixman_double_to_fixed(q.position.x), pixman_double_to_fixed(q.position.y)};
      };
      tris_.push_back({p(0), p(1), p(2)});
    }
    if (tris_.empty()) return;
    pixman_color_t color = Color16(Premultiplied(v[idx[0]].color));
    pixman_image_t* src = pixman_image_create_solid_fill(&color);
    const engine::PixelRect& b = c.bounds;
    pixman_region32_t clip;
    pixman_region32_init_rect(&clip, b.x0, b.y0, unsigned(b.x1 - b.x0), unsigned(b.y1 - b.y0));
    pixman_image_set_clip_region32(dst_, &clip);
    pixman_composite_triangles(PIXMAN_OP_OVER, src, dst_, PIXMAN_a8, 0, 0, 0, 0, int(tris_.size()), tris_.data());
    pixman_image_set_clip_region32(dst_, nullptr);
    pixman_region32_fini(&clip);
    pixman_image_unref(src);
  }

  int width_, height_;
  std::vector<uint32_t> pixels_;
  pixman_image_t* dst_ = nullptr;
  pixman_image_t* scratch_ = nullptr;  // tinted pictures on their way to the frame
  std::unordered_map<uint64_t, pixman_image_t*> images_;
  std::vector<pixman_triangle_t> tris_;
};

}  // namespace bench
