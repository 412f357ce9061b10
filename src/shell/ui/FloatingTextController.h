#pragma once
// The short rising texts ("+1", "+3") shown where something was hit.
#include <string>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/animation/Animator.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

class FloatingText : public engine::Component {
 public:
  engine::Ref<engine::Animator> animator;
  std::string damageText;
  // Without an animator the text rises `rise` units and fades over `lifetime` seconds itself.
  float lifetime = 0.8f;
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
};

class FloatingTextController : public SingleInstance<FloatingTextController> {
 public:
  static FloatingTextController* Instance() { return Find(); }

  engine::PrefabRef popupText;
  engine::Ref<engine::Transform> canvas;

  // A copy of the template at the world position of `location`, showing `text`.
  FloatingText* CreateFloatingText(const std::string& text, const engine::Transform& location);


  static void Describe(engine::Fields<FloatingTextController>& f) {
    f.Field("popupText", &FloatingTextController::popupText).Field("canvas", &FloatingTextController::canvas);
  }

 private:
};
