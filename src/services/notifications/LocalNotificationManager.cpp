/*
 * Works out the time to the weekly reminder at start and registers it with LocalNotify, which
 * passes it to its bridge.
 */
#include "services/notifications/LocalNotificationManager.h"

#include "platform/core/Clock.h"
#include "services/localisation/Texts.h"
#include "services/notifications/LocalNotify.h"
#include "services/notifications/ReminderDelay.h"

using namespace engine;

void LocalNotificationManager::Start() {
  LocalNotify* notify = LocalNotify::Instance();
  if (!notify) {
    Log::Error("The weekly reminder is not registered: no LocalNotify in the game");
    return;
  }
  // The delay is at most seven days, 604800 s, so it fits an int; the text is looked up once, in
  // the language current now.
  notify->RegisterScheduleNotification(int(GetDelay()), Texts::Of("localnotify"), kTitle, kTitle);
}

double LocalNotificationManager::GetDelay() const {
  double seconds = reminder::SecondsUntil(Clock::Now());
  Log::Info(Format("Weekly reminder in {0} s", int64_t(seconds)));
  return seconds;
}
