#include "shell/ui/FloatingTextController.h"

#include "platform/animation/Animator.h"
#include "platform/data/Prefab.h"

using namespace engine;

FloatingText* FloatingTextController::CreateFloatingText(const std::string& text, const Transform& location) {
  if (!popupText) return nullptr;
  GameObject* copy = Instantiate(popupText, canvas.Get(), location.position(), Quaternion(1, 0, 0, 0));
  FloatingText* floating = copy->GetComponent<FloatingText>();
  if (floating) floating->SetText(text);
  return floating;
}

void FloatingText::OnEnable() {
  // Each copy lives one play of its clip.
  float length = animator ? animator->currentClipLength() : 0.0f;
  Destroy(&gameObject(), length);
}

void FloatingText::SetText(const std::string& text) { damageText = text; }
