#pragma once
// The full-screen tap surface of a level: a press that no button or blocker
// takes throws the waiting weapon. While its object is inactive no throw can be made.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class ShootPanel : public engine::Component {
 public:
  void Awake() override;
  static void Describe(engine::Fields<ShootPanel>&) {}
};
