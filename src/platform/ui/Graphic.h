#pragma once
// Something a canvas draws in a UI element's rectangle (an image, a text).
// A graphic that is a raycast target takes the pointer at its rectangle, so
// whatever lies under it gets nothing (a blocker is just such an image).
#include "platform/core/Component.h"
#include "platform/render/Color.h"
#include "platform/render/RenderContext.h"

namespace engine::ui {

class Canvas;

class Graphic : public Component {
 public:
  Color color = Color::White();
  bool raycastTarget = true;

  // Set by buttons and other selectables for their pressed and disabled looks.
  Color stateTint = Color::White();

  // `pixels`: the element's rectangle on the target; `scale`: target pixels per canvas unit.
  virtual void DrawGraphic(RenderContext& context, const RectF& pixels, float scale) = 0;

  Canvas* canvas() const;
};

}  // namespace engine::ui
