/*
 * Passes the game's reminders to a notification bridge at the moments the application starts,
 * pauses, resumes or quits. Without a bridge the calls do nothing, apart from saving the settings.
 */
#include "services/notifications/LocalNotify.h"

#include "platform/storage/StoredSettings.h"
#include "services/notifications/DesktopNotificationBridge.h"

using namespace engine;

void LocalNotify::Awake() {
  // A bridge set before Awake is kept.
  if (!pluginBridge) pluginBridge = std::make_unique<DesktopNotificationBridge>();
}

void LocalNotify::Start() {
  ClearAllNotifications();
  CancelAllNotifications();
}

void LocalNotify::OnApplicationPause(bool paused) {
  // Clears on leaving as well as on return; scheduling has to come after, or the cancel would
  // remove the new reminders.
  ClearAllNotifications();
  CancelAllNotifications();
  if (paused) SetScheduleNotification(NotificationBridge::Leaving::Background);
}

void LocalNotify::OnApplicationQuit() { SetScheduleNotification(NotificationBridge::Leaving::Quit); }

void LocalNotify::RegisterScheduleNotification(int delaySeconds, const std::string& content, const std::string& title,
                                               const std::string& ticker) {
  Log::Error("[LocalNotify] RegisterScheduleNotification -> message: " + content);
  // The struct takes the title before the content, the reverse of this method's parameters.
  if (pluginBridge) pluginBridge->Register({delaySeconds, title, content, ticker});
}

void LocalNotify::SetScheduleNotification(NotificationBridge::Leaving why) {
  if (pluginBridge) pluginBridge->Schedule(why);
  // Saved even without a bridge, as this runs both on going to the background and on quitting.
  StoredSettings::Save();
}

void LocalNotify::ClearAllNotifications() {
  if (pluginBridge) pluginBridge->ClearAll();
}

void LocalNotify::CancelAllNotifications() {
  if (pluginBridge) pluginBridge->CancelAll();
}
