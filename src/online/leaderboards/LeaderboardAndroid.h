#pragma once
// A small standalone opener of the boards: signs in when it starts and shows
// the boards on success; ShowUI shows them at once.
#include "platform/Engine.h"

class LeaderboardAndroid : public engine::Component {
 public:
  void Start() override;
  void ShowUI();
};
