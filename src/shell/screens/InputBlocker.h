#pragma once
// The screen registry's full-screen input blocker: while its object is active no
// tap reaches a screen or the level (a transition, a share or a video is under way).
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class InputBlocker : public engine::Component {
 public:
  void Awake() override;
  static void Describe(engine::Fields<InputBlocker>&) {}
};
