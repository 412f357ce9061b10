#pragma once
// The short rising texts ("+1", "+3") shown where something was hit.
#include <string>
#include <vector>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"
#include "platform/render/Color.h"

class FloatingText : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  std::string damageText;
  // Without an animator the text rises `rise` units over `lifetime` seconds itself,
  // fading out over the second half.
  float lifetime = 0.6f;
  float rise = 1.2f;

  void SetText(const std::string& text);
  void OnEnable() override;
  void Update() override;

  static void Describe(engine::Fields<FloatingText>& f) {
    f.Field("animator", &FloatingText::animator).Field("lifetime", &FloatingText::lifetime).Field("rise", &FloatingText::rise);
  }

 private:
  float age_ = 0;
  float life_ = 0;
  engine::Color shownColor_;  // the template's colour, restored when shown again
  bool hasShownColor_ = false;
};

class FloatingTextController : public SingleInstance<FloatingTextController> {
 public:
  static FloatingTextController* Instance() { return Find(); }

  engine::PrefabRef popupText;
  engine::Ref<engine::Transform> canvas;

  // A copy of the template at the world position of `location`, showing `text`; a text
  // that would cover one still rising there goes above it instead.
  FloatingText* CreateFloatingText(const std::string& text, const engine::Transform& location);

  // A text that has risen: kept switched off for the next one.
  void Keep(FloatingText& text);

  // How close two texts may start, and how far a new one steps up from one in its place (world units).
  float minimumSpacing = 0.75f;

  static void Describe(engine::Fields<FloatingTextController>& f) {
    f.Field("popupText", &FloatingTextController::popupText)
        .Field("canvas", &FloatingTextController::canvas)
        .Field("minimumSpacing", &FloatingTextController::minimumSpacing);
  }

 private:
  FloatingText* TakeSpare();
  std::vector<engine::Ref<FloatingText>> _live;
  std::vector<engine::Ref<FloatingText>> spares_;
};
