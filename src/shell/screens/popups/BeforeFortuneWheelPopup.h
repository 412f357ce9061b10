#pragma once
// The banner that opens the fortune wheel: its name over a ribbon, for the wheel's
// first two seconds; it takes no taps.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class BeforeFortuneWheelPopup : public engine::Component {
 public:
  void Awake() override;
  static void Describe(engine::Fields<BeforeFortuneWheelPopup>&) {}
};
