#pragma once
// A clickable element: calls onClick once per click (press and release over it)
// while interactable; shows a pressed look (darker, slightly smaller) meanwhile.
#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/Pointer.h"
#include "platform/ui/UiEvent.h"

namespace engine::ui {

class Button : public Component, public PointerHandler {
 public:
  UiEvent<> onClick;
  Color pressedTint{0.82f, 0.82f, 0.82f, 1.0f};
  Color disabledTint{0.72f, 0.70f, 0.68f, 0.6f};
  float pressedScale = 0.95f;

  bool interactable() const { return interactable_; }
  void SetInteractable(bool value);
  // The graphic that shows the states (the Image on this object unless set).
  void SetTargetGraphic(Graphic* graphic) { target_ = graphic; }
  Graphic* targetGraphic() const;
  bool pressed() const { return pressed_; }

  bool TakesPress() const override { return interactable_; }
  bool TakesClick() const override { return interactable_; }
  void OnPointerDown(const PointerEvent& e) override;
  void OnPointerUp(const PointerEvent& e) override;
  void OnPointerClick(const PointerEvent& e) override;

  void OnEnable() override { Refresh(); }
  void OnDisable() override;

 private:
  void Refresh();
  Ref<Graphic> target_;
  bool interactable_ = true;
  bool pressed_ = false;
  Vector3 restScale_{1.0f};
};

}  // namespace engine::ui
