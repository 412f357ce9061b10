/*
 * Drags a rect sideways between its resting x and _deltaValue to the left of it. The first drag
 * after enabling measures the limits, and OnDisable drops them so that the next use measures
 * again.
 */
#include "shell/screens/DragItem.h"

#include <algorithm>

using namespace engine::ui;

void DragItem::OnDisable() {
  minValue = -1;
  _limitsTaken = false;
  _allowDrag = false;
}

void DragItem::OnBeginDrag(const PointerEvent&) {
  _allowDrag = true;
  RectTransform* rt = _rectTransform.Get();
  // Later drags keep the first limits; measuring again would shift the range to wherever the item
  // was left.
  if (!rt || _limitsTaken) return;
  positionOfRect = rt->anchoredPosition;
  maxValue = positionOfRect.x;
  minValue = positionOfRect.x - _deltaValue;
  _limitsTaken = true;
}

void DragItem::OnDrag(const PointerEvent& e) {
  RectTransform* rt = _rectTransform.Get();
  if (!_allowDrag || !rt || !_limitsTaken) return;
  // Moves at twice the pointer's travel: from x 0 with _deltaValue 100, a delta of -30 gives -60
  // and another -30 stops at -100.
  positionOfRect.x = std::clamp(positionOfRect.x + 2 * e.delta.x, minValue, maxValue);
  rt->anchoredPosition = positionOfRect;
}

void DragItem::OnEndDrag(const PointerEvent&) { _allowDrag = false; }
