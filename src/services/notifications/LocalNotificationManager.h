#pragma once
// Registers the weekly reminder when it starts: "localnotify" in the current
// language, for the coming Saturday (ReminderDelay).
#include "foundation/Singelton.h"

class LocalNotificationManager : public Singelton<LocalNotificationManager> {
 public:
  static constexpr const char* kTitle = "Tabbymunch";

  void Start() override;
  // Seconds from now to the reminder, logged.
  double GetDelay() const;
};
