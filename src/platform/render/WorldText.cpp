/*
 * Draws a text at its object's place, passing on a position and a scale but no angle, so the
 * object's rotation does not turn it. OnEnable() stores the render system whose fonts Draw() uses.
 * Draw() rasterises at a stepped size and scales the image the rest of the way.
 */
#include "platform/render/WorldText.h"

#include <cmath>

#include "platform/core/Transform.h"
#include "platform/render/SpriteCache.h"

namespace engine {

void WorldText::OnEnable() {
  system_ = &RenderSystem::Current();
  system_->Add(*this);
}

void WorldText::OnDisable() {
  if (system_) system_->Remove(*this);
}

float WorldText::DrawDepth() const { return transform().position().z; }

void WorldText::Draw(RenderContext& context) {
  if (text.empty() || color.A8() == 0 || fontSize <= 0) return;
  Vector3 s = transform().lossyScale();
  // Design pixels are 1/100 unit; the camera may zoom.
  float scale = std::fabs(s.y) * context.pixelsPerUnit() / 100.0f;
  if (!(scale > 1e-3f) || !std::isfinite(scale)) return;
  // Rasterise per quarter-octave of the drawn size, so a growing text re-renders a few times only.
  int bucket = SpriteCache::BucketFor(scale);
  float rasterScale = SpriteCache::BucketScale(bucket);
  int px = std::max(4, int(std::lround(float(fontSize) * rasterScale)));
  TextStyle style;
  style.font = font;
  style.size = px;
  style.bold = bold;
  style.alignment = anchor;
  // A wanted outline keeps at least one pixel, however small the text is drawn.
  style.outlineWidth = outlineWidth > 0 ? std::max(1, int(std::lround(float(outlineWidth) * rasterScale))) : 0;
  if (!image_.Update(system_->fonts(), text, style)) return;
  // Makes up for the step: size 44 at scale 1.1 from a 48-pixel raster is drawn at 48.4 / 48,
  // about 1.008.
  float drawScale = scale * float(fontSize) / float(px);
  glm::vec2 at = context.WorldToPixel(transform().position());
  image_.Draw(context, {at.x, at.y, 0, 0}, anchor, color, outlineColor, drawScale);
}

}  // namespace engine
