#pragma once
// The rectangle of a UI element inside its parent's: anchors (fractions of the
// parent's rectangle), a pivot, the pivot's offset from the anchors and a size
// added to the anchored span. Units are canvas units (design pixels on screen).
#include <glm/vec2.hpp>

#include "platform/core/Component.h"
#include "platform/render/RenderContext.h"

namespace engine::ui {

using Vector2 = glm::vec2;

class RectTransform : public Component {
 public:
  Vector2 anchorMin{0.5f, 0.5f};
  Vector2 anchorMax{0.5f, 0.5f};
  Vector2 pivot{0.5f, 0.5f};
  Vector2 anchoredPosition{0.0f, 0.0f};
  Vector2 sizeDelta{100.0f, 100.0f};

  // Fills the parent's rectangle.
  void Stretch() {
    anchorMin = {0, 0};
    anchorMax = {1, 1};
    sizeDelta = {0, 0};
    anchoredPosition = {0, 0};
  }
  void SetSize(Vector2 size) { sizeDelta = size; }

  // The size in canvas units, from the parents' sizes as they are now.
  Vector2 size() const;
  // The rectangle relative to the pivot (canvas units, y up).
  RectF rect() const;

  // Last laid out placement in target pixels (top-left origin); empty before the first layout.
  const RectF& screenRect() const { return screenRect_; }

 private:
  friend class Canvas;
  RectF screenRect_;
};

}  // namespace engine::ui
