#pragma once
// A horizontal scroll view: its own rectangle is the viewport (children are
// clipped to it), `content` a wider child moved by dragging. The normalised
// position runs from 0 (content's left edge at the viewport's) to 1 (right edges meet).
// A drag let go while moving glides on and slows down, as a phone list does.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class ScrollRect : public Component, public PointerHandler {
 public:
  UiEvent<float> onValueChanged;
  bool horizontal = true;
  bool inertia = true;
  // The share of the glide's speed left after one second.
  float decelerationRate = 0.135f;

  void SetContent(RectTransform* content);
  RectTransform* content() const { return content_.Get(); }

  float horizontalNormalizedPosition() const;
  void SetHorizontalNormalizedPosition(float position);
  float viewportWidth() const;
  float contentWidth() const;
  void SetContentWidth(float width);

  bool TakesDrag() const override { return horizontal && content_.Get() != nullptr; }
  void OnDrag(const PointerEvent& e) override;
  void OnBeginDrag(const PointerEvent& e) override;
  void OnEndDrag(const PointerEvent& e) override;
  // Canvas units per second of the glide (0 when still).
  float velocity() const { return velocity_; }
  void StopMovement() { velocity_ = 0; }

  void Awake() override;
  void Update() override;

 private:
  void Place(float position, bool notify);
  Ref<RectTransform> content_;
  float position_ = 0.0f;
  float velocity_ = 0.0f;
  bool dragging_ = false;
};

}  // namespace engine::ui
