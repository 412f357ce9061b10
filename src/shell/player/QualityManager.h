#pragma once
// Starts the game at the second graphics quality preset of the project's list.
#include "platform/Engine.h"

class QualityManager : public engine::Component {
 public:
  static constexpr int kStartLevel = 1;
  void Start() override;
};
