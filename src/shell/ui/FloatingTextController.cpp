#include "shell/ui/FloatingTextController.h"

#include "platform/animation/Animator.h"
#include "platform/data/Prefab.h"
#include "platform/render/WorldText.h"

#include <algorithm>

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
  life_ = animator ? animator->currentClipLength() : lifetime;
  age_ = 0;
  Destroy(&gameObject(), life_);
}

void FloatingText::Update() {
  if (animator || life_ <= 0) return;
  float dt = Time::deltaTime();
  age_ += dt;
  transform().SetPosition(transform().position() + Vector3(0, rise * dt / life_, 0));
  if (auto* text = GetComponent<WorldText>()) text->color.a = std::max(0.0f, 1.0f - age_ / life_);
}

void FloatingText::SetText(const std::string& text) {
  damageText = text;
  if (auto* t = GetComponent<WorldText>()) t->text = text;
}
