#include "shell/ui/FloatingTextController.h"

#include "platform/animation/Animator.h"
#include "platform/data/Prefab.h"
#include "platform/render/WorldText.h"

#include <algorithm>
#include <cmath>

using namespace engine;

FloatingText* FloatingTextController::CreateFloatingText(const std::string& text, const Transform& location) {
  if (!popupText) return nullptr;
  // The pieces of one throw are cut at nearly one spot: each text steps above the
  // ones still rising there, so "+1", "+2", "+3" read as a column.
  Vector3 at = location.position();
  std::erase_if(_live, [](const Ref<FloatingText>& t) { return !t; });
  for (bool moved = true; moved;) {
    moved = false;
    for (const Ref<FloatingText>& t : _live) {
      Vector3 other = t->transform().position();
      float above = other.y + minimumSpacing;
      // Only ever upwards, and not again for rounding: the loop ends.
      if (std::abs(other.x - at.x) < minimumSpacing && std::abs(other.y - at.y) < minimumSpacing &&
          at.y < above - 1e-3f) {
        at.y = above;
        moved = true;
      }
    }
  }
  GameObject* copy = Instantiate(popupText, canvas.Get(), at, Quaternion(1, 0, 0, 0));
  FloatingText* floating = copy->GetComponent<FloatingText>();
  if (floating) {
    floating->SetText(text);
    _live.push_back(floating);
  }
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
  if (auto* text = GetComponent<WorldText>()) text->color.a = std::clamp(2.0f - 2.0f * age_ / life_, 0.0f, 1.0f);
}

void FloatingText::SetText(const std::string& text) {
  damageText = text;
  if (auto* t = GetComponent<WorldText>()) t->text = text;
}
