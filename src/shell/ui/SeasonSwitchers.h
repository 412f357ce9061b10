#pragma once
// Seasonal effects of the scenes: the snow shows during the Christmas days and
// the valentine hearts during the Valentine days, checked whenever their switch
// becomes active.
#include "platform/Engine.h"
#include "platform/data/Fields.h"

class ChristmasSwitcher : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _particleSnow;
  void OnEnable() override;
  static void Describe(engine::Fields<ChristmasSwitcher>& f) {
    f.Field("_particleSnow", &ChristmasSwitcher::_particleSnow);
  }
};

class ValentineSwitcher : public engine::Component {
 public:
  engine::Ref<engine::GameObject> _particleSnow;
  void OnEnable() override;
  static void Describe(engine::Fields<ValentineSwitcher>& f) {
    f.Field("_particleSnow", &ValentineSwitcher::_particleSnow);
  }
};
