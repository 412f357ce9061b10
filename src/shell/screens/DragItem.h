#pragma once
// The weapons board's drag: it slides sideways twice as far as the finger, at
// most `_deltaValue` to the left of where it was at the first drag of this
// showing, and never to the right of it.
#include "platform/Engine.h"
#include "platform/ui/UI.h"

class DragItem : public engine::Component {
 public:
  engine::Ref<engine::ui::RectTransform> _rectTransform;
  float _deltaValue = 90;
  bool _allowDrag = false;
  engine::ui::Vector2 positionOfRect{0, 0};
  float minValue = -1, maxValue = 0;

  void OnBeginDrag(const engine::ui::PointerEvent& e);
  void OnDrag(const engine::ui::PointerEvent& e);
  void OnEndDrag(const engine::ui::PointerEvent& e);
  void OnDisable() override;

 private:
  bool _limitsTaken = false;  // minValue alone cannot tell: -1 is a position too
};
