/*
 * Draws a UI element as a picture, a sprite or a plain rounded rectangle, in that order of
 * preference, whole or partly filled. DrawGraphic works out the tint and skips what cannot be
 * seen, then picks the way to fill: DrawBase alone, DrawBase under a clip for straight fills, or
 * DrawRadial for a part of a circle. The sprite's asset and the picture's texture are fetched at
 * the first draw that needs them and kept until the source changes.
 */
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "platform/render/RenderSystem.h"
#include "platform/render/SpriteCache.h"

namespace engine::ui {

void Image::SetSprite(const std::string& path) {
  if (path == sprite_) return;
  sprite_ = path;
  asset_ = nullptr;
}

void Image::SetPicture(std::shared_ptr<const PixelImage> picture) {
  if (picture == picture_) return;
  // The texture was made from the old picture, so it has to go with it. Setting the same picture
  // object again keeps the texture.
  DropPictureTexture();
  picture_ = std::move(picture);
}

void Image::OnDestroy() { DropPictureTexture(); }

void Image::DropPictureTexture() {
  if (!pictureTexture_) return;
  // Find is used because the render system may already be gone; then only the pointer is cleared.
  if (RenderSystem* render = RenderSystem::Find()) render->context().DestroyTexture(pictureTexture_);
  pictureTexture_ = nullptr;
}

void Image::DrawBase(RenderContext& context, const RectF& r, float scale, const Color& tint) {
  if (picture_ && !picture_->empty()) {
    // If no texture can be made, drawing falls through to the sprite or the plain shape, and the
    // next draw tries again.
    if (!pictureTexture_) pictureTexture_ = context.CreateTexture(*picture_, true);
    if (pictureTexture_) {
      RectF d = r;
      if (preserveAspect) {
        // The smaller ratio makes both sides fit: a 200 × 100 picture in a 100 × 100 rectangle
        // gets 0.5, so it is drawn 100 × 50 and moved down by 25.
        float k = std::min(r.w / float(picture_->width), r.h / float(picture_->height));
        d = {r.x + (r.w - picture_->width * k) * 0.5f, r.y + (r.h - picture_->height * k) * 0.5f,
             picture_->width * k, picture_->height * k};
      }
      float angle = -transform().localEulerAngles().z;
      context.DrawTexture(*pictureTexture_, nullptr, d, angle, {d.w * 0.5f, d.h * 0.5f}, false, false, tint);
      return;
    }
  }
  if (!sprite_.empty()) {
    if (!asset_) asset_ = &RenderSystem::Current().sprites().Get(sprite_);
    RectF d = r;
    if (preserveAspect && asset_->width > 0 && asset_->height > 0) {
      float k = std::min(r.w / asset_->width, r.h / asset_->height);
      d = {r.x + (r.w - asset_->width * k) * 0.5f, r.y + (r.h - asset_->height * k) * 0.5f, asset_->width * k,
           asset_->height * k};
    }
    const Texture& t = RenderSystem::Current().sprites().TextureFor(*asset_, d.w, d.h);
    // A picture turns with its element (a spinning loader); counter-clockwise z is clockwise on screen negated.
    float angle = -transform().localEulerAngles().z;
    context.DrawTexture(t, nullptr, d, angle, {d.w * 0.5f, d.h * 0.5f}, false, false, tint);
    return;
  }
  // The outline takes only the alpha of stateTint: it fades with a disabled button but is not
  // darkened by a press.
  context.DrawRoundedRect(r, cornerRadius * scale, tint, outlineWidth * scale, outlineColor * Color(1, 1, 1, stateTint.a));
}

void Image::DrawRadial(RenderContext& context, const RectF& r, float amount, const Color& tint) {
  // A fan from the centre, sweeping from the origin side; the points follow the
  // rectangle's edge (or the ellipse inside it for round plain images).
  static thread_local std::vector<Vertex> verts;
  static thread_local std::vector<int> idx;
  verts.clear();
  idx.clear();
  glm::vec2 c{r.x + r.w * 0.5f, r.y + r.h * 0.5f};
  glm::vec2 half{r.w * 0.5f, r.h * 0.5f};
  bool round = sprite_.empty() && cornerRadius * 2 >= std::min(r.w, r.h) - 0.5f;
  // Bottom, right, top and left, for fillOrigin 0 to 3.
  const float starts[4] = {float(M_PI) * 0.5f, 0.0f, -float(M_PI) * 0.5f, float(M_PI)};  // y down
  float start = starts[std::clamp(fillOrigin, 0, 3)];
  float sweep = 2.0f * float(M_PI) * amount * (fillClockwise ? -1.0f : 1.0f);
  // Clockwise on screen means decreasing angle in a y-up frame; the screen is y down, so flip.
  sweep = -sweep;
  // A step covers at most about 5 degrees, so a quarter turn takes around 18.
  int steps = std::max(2, int(std::ceil(std::fabs(sweep) / (float(M_PI) / 36.0f))));
  const Texture* tex = nullptr;
  if (!sprite_.empty()) {
    if (!asset_) asset_ = &RenderSystem::Current().sprites().Get(sprite_);
    tex = &RenderSystem::Current().sprites().TextureFor(*asset_, r.w, r.h);
  }
  auto uv = [&](glm::vec2 p) { return glm::vec2((p.x - r.x) / r.w, (p.y - r.y) / r.h); };
  verts.push_back({c, tint, uv(c)});
  for (int i = 0; i <= steps; ++i) {
    float a = start + sweep * float(i) / float(steps);
    glm::vec2 d{std::cos(a), std::sin(a)};
    glm::vec2 p;
    if (round) {
      p = c + d * half;
    } else {
      // The distance along the ray to the nearer edge. With half sizes 50 and 20, a ray at 45
      // degrees meets the horizontal edge first, at (20, 20) from the centre. The 1e9 stands for
      // an edge the ray runs parallel to.
      float k = std::min(std::fabs(d.x) > 1e-6f ? half.x / std::fabs(d.x) : 1e9f,
                         std::fabs(d.y) > 1e-6f ? half.y / std::fabs(d.y) : 1e9f);
      p = c + d * k;
    }
    verts.push_back({p, tint, uv(p)});
    // Vertex 0 is the centre, so rim point i sits at index i + 1 and each triangle joins it to the
    // one before.
    if (i > 0) idx.insert(idx.end(), {0, i, i + 1});
  }
  context.DrawTriangles(tex, verts.data(), int(verts.size()), idx.data(), int(idx.size()));
}

void Image::DrawGraphic(RenderContext& context, const RectF& r, float scale) {
  Color tint = color * stateTint;
  // A plain shape with a fully transparent fill must still be drawn when its outline shows.
  bool outlined = sprite_.empty() && outlineWidth > 0 && outlineColor.A8() > 0;
  if (tint.A8() == 0 && !outlined) return;
  if (r.w <= 0 || r.h <= 0) return;
  if (fillMethod == FillMethod::None) {
    DrawBase(context, r, scale, tint);
    return;
  }
  float amount = std::clamp(std::isfinite(fillAmount) ? fillAmount : 0.0f, 0.0f, 1.0f);
  if (amount <= 0) return;
  if (fillMethod == FillMethod::Radial360) {
    if (amount >= 1) DrawBase(context, r, scale, tint);
    else DrawRadial(context, r, amount, tint);
    return;
  }
  RectF crop = r;
  if (fillMethod == FillMethod::Horizontal) {
    crop.w = r.w * amount;
    // Filling from the right keeps the right edge in place: x 100, width 200 and amount 0.25 give
    // a crop from 250 to 300.
    if (fillOrigin == 1) crop.x = r.x + r.w - crop.w;
  } else {
    crop.h = r.h * amount;
    if (fillOrigin == 0) crop.y = r.y + r.h - crop.h;
  }
  // Clipping the full-size drawing uncovers the image bit by bit; a smaller rectangle would
  // squeeze it.
  context.PushClip(crop);
  DrawBase(context, r, scale, tint);
  context.PopClip();
}

}  // namespace engine::ui
