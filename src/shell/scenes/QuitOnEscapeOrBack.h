#pragma once
// The back key (Escape on desktop, where the phone's back key arrives) quits the
// game from any screen, with the stored settings committed first.
#include "platform/Engine.h"

class QuitOnEscapeOrBack : public engine::Component {
 public:
  void Update() override;
};
