/*
 * Keeps a value within its range and shows it through the anchors of the fill and handle. A
 * pointer's place along the last laid out rectangle becomes a fraction, then a value through
 * SetValue, which redraws before it notifies and stays silent when nothing changed.
 */
#include "platform/ui/Slider.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"

namespace engine::ui {

float Slider::Clean(float v) const {
  if (!std::isfinite(v)) v = minValue;
  // std::clamp needs ordered bounds, so a range running from 10 down to 0 is sorted first.
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  v = std::clamp(v, lo, hi);
  if (wholeNumbers) v = std::round(v);
  return v;
}

float Slider::normalizedValue() const {
  if (std::fabs(maxValue - minValue) < 1e-9f) return 0.0f;
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetValueWithoutNotify(float v) {
  value_ = Clean(v);
  UpdateVisuals();
}

void Slider::SetValue(float v) {
  float clean = Clean(v);
  if (clean == value_) return;
  value_ = clean;
  UpdateVisuals();
  onValueChanged.Invoke(value_);
}

void Slider::UpdateVisuals() {
  float t = normalizedValue();
  if (RectTransform* f = fill_.Get()) {
    f->anchorMin = {0, 0};
    // A value of 25 in 0 to 100 puts the right anchor at 0.25, a quarter of the parent's width.
    f->anchorMax = {t, 1};
    f->sizeDelta = {0, 0};
    f->anchoredPosition = {0, 0};
  }
  if (RectTransform* h = handle_.Get()) {
    h->anchorMin = {t, 0};
    h->anchorMax = {t, 1};
    h->anchoredPosition = {0, 0};
  }
}

void Slider::SetFromPointer(const PointerEvent& e) {
  auto* rt = gameObject().GetComponent<RectTransform>();
  if (!rt) return;
  const RectF& r = rt->screenRect();
  if (r.w <= 1) return;
  SetNormalizedValue(std::clamp((e.pixel.x - r.x) / r.w, 0.0f, 1.0f));
}

}  // namespace engine::ui
