#pragma once
// Text drawn in the element's rectangle: size in canvas units, colour, alignment,
// wrapping at the rectangle's width, an optional outline. Latin and Cyrillic use
// DejaVu Sans, Chinese and Japanese WenQuanYi Micro Hei.
#include <string>

#include "platform/render/Fonts.h"
#include "platform/ui/Graphic.h"

namespace engine::ui {

class Text : public Graphic {
 public:
  Text() { raycastTarget = false; }

  std::string text;
  int fontSize = 44;
  std::string font = kLatinFont;
  bool bold = false;
  TextAnchor alignment = TextAnchor::MiddleCenter;
  bool wrap = true;
  int outlineWidth = 0;
  Color outlineColor = Color::Hex(0x2B2118);

  // The last drawn picture's size in target pixels.
  int renderedWidth() const { return image_.width(); }
  int renderedHeight() const { return image_.height(); }
  // How often the picture was made (it is kept while text and style stay).
  int64_t renderCount() const { return image_.renders(); }

  void DrawGraphic(RenderContext& context, const RectF& pixels, float scale) override;

 private:
  TextImage image_;
};

}  // namespace engine::ui
