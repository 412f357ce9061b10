/*
 * Turns a picture path, a pivot and a size into one rotated, tinted texture draw. The setters
 * clear or version the stored state, Asset() looks the picture up when it is first needed, and
 * Draw() works out size, angle and flips from the object's matrix. Draw() takes its texture from
 * the system stored by OnEnable(), so enabling has to come first.
 */
#include "platform/render/SpriteRenderer.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/render/SpriteCache.h"

namespace engine {

void SpriteRenderer::SetSprite(const std::string& path) {
  if (path == sprite_) return;
  sprite_ = path;
  asset_ = nullptr;
  ++pictureVersion_;
}

void SpriteRenderer::SetPivot(Vector2 pivot) {
  if (!std::isfinite(pivot.x) || !std::isfinite(pivot.y)) return;
  pivot_ = pivot;
  ++pictureVersion_;
}

void SpriteRenderer::SetPixelsPerUnit(float ppu) {
  if (!(ppu > 1e-3f) || !std::isfinite(ppu)) return;  // keeps sizes finite
  pixelsPerUnit_ = ppu;
  ++pictureVersion_;
}

// The pointer is kept until SetSprite() clears it, so the cache's entry has to stay at the same
// address meanwhile.
SpriteAsset* SpriteRenderer::Asset() {
  if (sprite_.empty()) return nullptr;
  if (!asset_) asset_ = &RenderSystem::Current().sprites().Get(sprite_);
  return asset_;
}

Vector2 SpriteRenderer::size() {
  SpriteAsset* a = Asset();
  if (!a) return {0, 0};
  return {a->width / pixelsPerUnit_, a->height / pixelsPerUnit_};
}

bool SpriteRenderer::loaded() {
  SpriteAsset* a = Asset();
  return a && a->ok;
}

void SpriteRenderer::OnEnable() {
  system_ = &RenderSystem::Current();
  system_->Add(*this);
}

void SpriteRenderer::OnDisable() {
  if (system_) system_->Remove(*this);
}

void SpriteRenderer::OnDestroy() {
  if (system_) system_->Remove(*this);
  system_ = nullptr;
}

float SpriteRenderer::DrawDepth() const { return transform().position().z; }

void SpriteRenderer::Draw(RenderContext& context) {
  SpriteAsset* asset = Asset();
  if (!asset || color.A8() == 0) return;
  const glm::mat4& m = transform().localToWorldMatrix();
  // The picture's x and y axes as they land on the screen (y down).
  glm::vec2 ax{m[0][0], -m[0][1]};
  glm::vec2 ay{m[1][0], -m[1][1]};
  float ppu = context.pixelsPerUnit();
  float sx = std::hypot(ax.x, ax.y), sy = std::hypot(ay.x, ay.y);
  if (!(sx > 1e-6f) || !(sy > 1e-6f) || !std::isfinite(sx) || !std::isfinite(sy)) return;
  float wPx = asset->width / pixelsPerUnit_ * sx * ppu;
  float hPx = asset->height / pixelsPerUnit_ * sy * ppu;
  glm::vec2 at = context.WorldToPixel(glm::vec3(m[3]));
  // From a pivot inside the picture the farthest corner is at most a diagonal away, about 1.41
  // times the longer side, so 1.5 covers any turn.
  float reach = std::max(wPx, hPx) * 1.5f;
  if (at.x + reach < 0 || at.y + reach < 0 || at.x - reach > float(context.width()) ||
      at.y - reach > float(context.height()))
    return;
  // Clockwise on screen; a mirrored placement (a negative scale, a turn about y) flips the picture.
  float angle = std::atan2(ax.y, ax.x) * 180.0f / float(M_PI);
  // Scale x = -1 gives ax (-1, 0) and ay (0, -1): the cross is 1 and the angle a half turn, which
  // together with a vertical flip makes a left-right mirror.
  bool mirrored = ax.x * ay.y - ax.y * ay.x > 0;  // y down: a right-handed pair has a negative cross
  bool fx = flipX, fy = flipY != mirrored;
  float px = (fx ? 1.0f - pivot_.x : pivot_.x) * wPx;
  // Pivot y counts from the bottom but pixels from the top: 0.25 of a 100-pixel height is 75 down,
  // or 25 when flipped.
  float py = (fy ? pivot_.y : 1.0f - pivot_.y) * hPx;
  RectF dst{at.x - px, at.y - py, wPx, hPx};
  const Texture& tex = system_->sprites().TextureFor(*asset, wPx, hPx);
  context.DrawTexture(tex, nullptr, dst, angle, {px, py}, fx, fy, color);
}

}  // namespace engine
