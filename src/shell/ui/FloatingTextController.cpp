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
  std::erase_if(_live, [](const Ref<FloatingText>& t) { return !t || !t->gameObject().activeSelf(); });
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
  FloatingText* floating = TakeSpare();
  if (floating) {
    Transform& t = floating->transform();
    if (t.parent() != canvas.Get()) t.SetParent(canvas.Get(), false);
    t.SetPositionAndRotation(at, Quaternion(1, 0, 0, 0));
    if (floating->animator) floating->animator->Rebind();
    floating->gameObject().SetActive(true);
  } else {
    GameObject* copy = Instantiate(popupText, canvas.Get(), at, Quaternion(1, 0, 0, 0));
    floating = copy->GetComponent<FloatingText>();
  }
  if (floating) {
    floating->SetText(text);
    _live.push_back(floating);
  }
  return floating;
}

FloatingText* FloatingTextController::TakeSpare() {
  while (!spares_.empty()) {
    Ref<FloatingText> spare = spares_.back();
    spares_.pop_back();
    if (spare && !spare->gameObject().IsDestroyPending()) return spare.Get();
  }
  return nullptr;
}

void FloatingTextController::Keep(FloatingText& text) {
  text.gameObject().SetActive(false);
  for (const Ref<FloatingText>& kept : spares_)
    if (kept.Get() == &text) return;
  spares_.emplace_back(&text);
}

void FloatingText::OnEnable() {
  // Each showing lives one play of its clip, and starts in the template's colour.
  life_ = animator ? animator->currentClipLength() : lifetime;
  age_ = 0;
  if (auto* text = GetComponent<WorldText>()) {
    if (!hasShownColor_) shownColor_ = text->color;
    hasShownColor_ = true;
    text->color = shownColor_;
  }
}

void FloatingText::Update() {
  float dt = Time::deltaTime();
  age_ += dt;
  if (age_ >= life_) {
    // Kept by the controller for the next text (no heap work in play), else gone.
    if (FloatingTextController* keeper = FloatingTextController::Instance())
      keeper->Keep(*this);
    else
      Destroy(&gameObject());
    return;
  }
  if (animator || life_ <= 0) return;
  transform().SetPosition(transform().position() + Vector3(0, rise * dt / life_, 0));
  if (auto* text = GetComponent<WorldText>()) text->color.a = std::clamp(2.0f - 2.0f * age_ / life_, 0.0f, 1.0f);
}

void FloatingText::SetText(const std::string& text) {
  damageText = text;
  if (auto* t = GetComponent<WorldText>()) t->text = text;
}
