/*
 * Drives a button's look from two flags, interactable and pressed: the handlers change the flags
 * and the scale, then Refresh writes the matching tint to the target graphic. Release, OnDisable
 * and SetInteractable(false) each put the saved scale back.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"

namespace engine::ui {

Graphic* Button::targetGraphic() const {
  if (Graphic* g = target_.Get()) return g;
  return gameObject().GetComponent<Graphic>();
}

void Button::SetInteractable(bool value) {
  if (interactable_ == value) return;
  interactable_ = value;
  if (!value && pressed_) {
    pressed_ = false;
    transform().SetLocalScale(restScale_);
  }
  Refresh();
}

void Button::Refresh() {
  Graphic* g = targetGraphic();
  if (!g) return;
  g->stateTint = !interactable_ ? disabledTint : pressed_ ? pressedTint : Color::White();
}

void Button::OnPointerDown(const PointerEvent&) {
  // A repeated press must not save the shrunken scale as the resting one, or 0.95 would become
  // 0.9025.
  if (!pressed_) restScale_ = transform().localScale();
  pressed_ = true;
  transform().SetLocalScale(restScale_ * pressedScale);
  Refresh();
}

void Button::OnPointerUp(const PointerEvent&) {
  if (!pressed_) return;
  pressed_ = false;
  transform().SetLocalScale(restScale_);
  Refresh();
}

void Button::OnPointerClick(const PointerEvent&) {
  if (interactable_) onClick.Invoke();
}

void Button::OnDisable() {
  if (pressed_) {
    pressed_ = false;
    transform().SetLocalScale(restScale_);
  }
  Refresh();
}

}  // namespace engine::ui
