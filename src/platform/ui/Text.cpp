/*
 * Converts the style from canvas units to target pixels, updates the text picture and draws it
 * tinted.
 */
#include "platform/ui/Text.h"

#include <cmath>

#include "platform/render/RenderSystem.h"

namespace engine::ui {

void Text::DrawGraphic(RenderContext& context, const RectF& r, float scale) {
  Color tint = color * stateTint;
  if (text.empty() || tint.A8() == 0 || fontSize <= 0 || !(scale > 0)) return;
  TextStyle style;
  style.font = font;
  // Size 44 at scale 0.5 gives 22; very small results are held at 4.
  style.size = std::max(4, int(std::lround(float(fontSize) * scale)));
  style.bold = bold;
  style.alignment = alignment;
  style.wrapWidth = wrap ? std::max(1, int(r.w)) : 0;
  style.outlineWidth = outlineWidth > 0 ? std::max(1, int(std::lround(float(outlineWidth) * scale))) : 0;
  if (!image_.Update(RenderSystem::Current().fonts(), text, style)) return;
  // The tint's alpha is passed on so that the outline fades with the letters.
  image_.Draw(context, r, alignment, tint, outlineColor * Color(1, 1, 1, tint.a));
}

}  // namespace engine::ui
