/*
 * Turns drags and glide speed into a normalised position, and that position into the content's x
 * offset. Place does every later write of the position: it clamps, moves the content and notifies
 * if asked. The travel, content width minus viewport width, is worked out anew at each use, so
 * size changes count. OnBeginDrag stops a glide, OnDrag gathers speed, and Update spends it once
 * OnEndDrag has cleared the flag.
 */
#include "platform/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"
#include "platform/ui/Canvas.h"

namespace engine::ui {

void ScrollRect::Awake() {
  if (!gameObject().GetComponent<RectMask2D>()) gameObject().AddComponent<RectMask2D>();
}

void ScrollRect::SetContent(RectTransform* content) {
  content_ = content;
  if (content) {
    // The content hangs from the viewport's left edge and spans its height.
    content->anchorMin = {0, 0};
    content->anchorMax = {0, 1};
    content->pivot = {0, 0.5f};
    content->sizeDelta.y = 0;
  }
  // Applies the kept position to the new content without raising onValueChanged.
  Place(position_, false);
}

float ScrollRect::viewportWidth() const {
  auto* rt = gameObject().GetComponent<RectTransform>();
  return rt ? rt->size().x : 0.0f;
}

float ScrollRect::contentWidth() const {
  RectTransform* c = content_.Get();
  return c ? c->size().x : 0.0f;
}

void ScrollRect::SetContentWidth(float width) {
  if (RectTransform* c = content_.Get()) {
    c->sizeDelta.x = std::max(0.0f, std::isfinite(width) ? width : 0.0f);
    Place(position_, false);
  }
}

float ScrollRect::horizontalNormalizedPosition() const {
  float travel = contentWidth() - viewportWidth();
  if (travel <= 0) return 0.0f;
  return position_;
}

void ScrollRect::Place(float position, bool notify) {
  if (!std::isfinite(position)) position = 0;
  float old = position_;
  float travel = contentWidth() - viewportWidth();
  position_ = travel > 0 ? std::clamp(position, 0.0f, 1.0f) : 0.0f;
  // With content 1000 wide, a viewport of 400 and position 0.5, the travel is 600 and x becomes
  // -300.
  if (RectTransform* c = content_.Get()) c->anchoredPosition.x = -position_ * std::max(0.0f, travel);
  if (notify && position_ != old) onValueChanged.Invoke(position_);
}

void ScrollRect::SetHorizontalNormalizedPosition(float position) { Place(position, true); }

void ScrollRect::OnDrag(const PointerEvent& e) {
  float travel = contentWidth() - viewportWidth();
  // Content that fits cannot move; this also keeps the division by travel below away from zero.
  if (travel <= 0) return;
  // Canvas units per pixel: the viewport's width in units over its width on screen.
  auto* rt = gameObject().GetComponent<RectTransform>();
  float perPixel = rt && rt->screenRect().w > 0 ? viewportWidth() / rt->screenRect().w : 1.0f;
  float units = e.delta.x * perPixel;
  // Dragging right shows what lies to the left, so the position falls: 60 units over a travel of
  // 600 take off 0.1.
  Place(position_ - units / travel, true);
  // The glide's speed follows the finger's last moves, smoothed against uneven frames.
  float dt = Time::unscaledDeltaTime();
  if (dt > 0 && std::isfinite(units)) velocity_ = velocity_ * 0.5f + (units / dt) * 0.5f;
}

void ScrollRect::OnBeginDrag(const PointerEvent&) {
  dragging_ = true;
  velocity_ = 0;
}

void ScrollRect::OnEndDrag(const PointerEvent&) { dragging_ = false; }

void ScrollRect::Update() {
  if (dragging_ || !inertia || velocity_ == 0.0f) return;
  float travel = contentWidth() - viewportWidth();
  float dt = Time::unscaledDeltaTime();
  if (travel <= 0 || dt <= 0) return;
  float before = position_;
  Place(position_ - velocity_ * dt / travel, true);
  // Raising the rate to dt makes the slowing independent of frame rate: at 0.135, two half-second
  // frames keep about 0.367 each, 0.135 together.
  velocity_ *= std::pow(std::clamp(decelerationRate, 0.0f, 1.0f), dt);
  // Stops at an edge, and once too slow to see.
  if (position_ == before || std::fabs(velocity_) < 1.0f) velocity_ = 0;
}

}  // namespace engine::ui
