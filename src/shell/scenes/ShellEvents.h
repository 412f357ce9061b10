#pragma once
// What the shell's logic asks of the screens: the screen registry shows the
// no-connection popup when an online play cannot start.
#include "foundation/Event.h"

struct ShellEvents {
  Event<> showNoInternetConnection{"ScreenManager.noInternetConnectionPopup.Show"};

  // The events of the running engine.
  static ShellEvents& Of() {
    return engine::Engine::Current().instances().Own<ShellEvents>([] { return std::make_unique<ShellEvents>(); });
  }
};
