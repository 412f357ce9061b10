#pragma once
// The game's local notifications: what is registered goes to the device when the
// game goes to the background or quits, and everything of the game's is removed
// when it starts or comes back. One LocalNotify survives scene changes; a copy in
// a scene loaded later removes itself. It makes the desktop bridge; tests give it
// their own with SetBridge.
#include <memory>
#include <string>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "services/notifications/NotificationBridge.h"

class LocalNotify : public SingleInstance<LocalNotify, Second::DestroysItself, Survives::Yes> {
 public:
  // The registered component, or nullptr.
  static LocalNotify* Instance() { return Find(); }

  std::unique_ptr<NotificationBridge> pluginBridge;

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  void RegisterScheduleNotification(int delaySeconds, const std::string& content, const std::string& title,
                                    const std::string& ticker);
  void SetScheduleNotification(NotificationBridge::Leaving why = NotificationBridge::Leaving::Background);
  void ClearAllNotifications();
  void CancelAllNotifications();

  void SetBridge(std::unique_ptr<NotificationBridge> bridge) { pluginBridge = std::move(bridge); }
};
