#pragma once
// The device's notification service as the game reaches it: register a
// notification to be handed over later, hand every registered one to the
// device, cancel the game's pending ones and clear its shown ones. LocalNotify
// owns one; tests give it their own.
#include <string>

struct AndroidNotifyContent {
  int delaySeconds = 0;
  std::string title;
  std::string content;
  std::string ticker;
};

class NotificationBridge {
 public:
  // Why the registered notifications are handed over: the game went to the background, or quits.
  enum class Leaving { Background, Quit };

  virtual ~NotificationBridge() = default;
  virtual void Register(const AndroidNotifyContent& notification) = 0;
  virtual void Schedule(Leaving why) = 0;
  virtual void CancelAll() = 0;
  virtual void ClearAll() = 0;
};
