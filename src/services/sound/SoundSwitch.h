#pragma once
// The sound switch as the device services read it: the stored "sound" (a missing
// key counts as on), and the list of listeners that its owner, the settings
// manager, tells after every change. The list belongs to the running engine.
#include "foundation/Event.h"

struct SoundSwitch {
  Event<> changed{"SoundSwitch.changed"};

  static SoundSwitch& Of();
  // Sounds may play: the stored "sound" is not "off".
  static bool IsOn();
  // Tells the listeners, when there are any.
  void Tell();
};
