#include "platform/ui/RectTransform.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace engine::ui {

Vector2 RectTransform::size() const {
  // A canvas's own rectangle is its reference size (screen) or its size (world).
  if (auto* canvas = gameObject().GetComponent<Canvas>()) return canvas->RootSize();
  Transform* p = transform().parent();
  RectTransform* parentRect = nullptr;
  while (p && !(parentRect = p->gameObject().GetComponent<RectTransform>())) p = p->parent();
  Vector2 parentSize = parentRect ? parentRect->size() : Vector2{0, 0};
  return parentSize * (anchorMax - anchorMin) + sizeDelta;
}

RectF RectTransform::rect() const {
  Vector2 s = size();
  return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

}  // namespace engine::ui
