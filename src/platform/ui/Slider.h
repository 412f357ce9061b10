#pragma once
// A value between minValue and maxValue shown by a fill bar and a handle;
// dragging along it sets the value while interactable (a boss's health bar is not).
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Slider : public Component, public PointerHandler {
 public:
  UiEvent<float> onValueChanged;
  float minValue = 0.0f;
  float maxValue = 1.0f;
  bool wholeNumbers = false;
  bool interactable = true;

  float value() const { return value_; }
  // Clamped (and rounded for whole numbers); calls onValueChanged when it changes.
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * t); }

  // The fill spans the left part of its parent up to the value; the handle sits at the value.
  void SetFillRect(RectTransform* fill) { fill_ = fill; UpdateVisuals(); }
  void SetHandleRect(RectTransform* handle) { handle_ = handle; UpdateVisuals(); }

  bool TakesPress() const override { return interactable; }
  bool TakesDrag() const override { return interactable; }
  void OnPointerDown(const PointerEvent& e) override { SetFromPointer(e); }
  void OnDrag(const PointerEvent& e) override { SetFromPointer(e); }

 private:
  float Clean(float v) const;
  void SetFromPointer(const PointerEvent& e);
  void UpdateVisuals();
  float value_ = 0.0f;
  Ref<RectTransform> fill_, handle_;
};

}  // namespace engine::ui
