#pragma once
// The full-screen tap surface of a level: a press anywhere throws the waiting
// weapon. While its object is inactive no throw can be made.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class ShootPanel : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
  static void Describe(engine::Fields<ShootPanel>&) {}

 private:
  int subscription_ = 0;
};
