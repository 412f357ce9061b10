#pragma once
// Local notifications on a desktop. The reminder goes to the user's session
// scheduler where one runs (a user timer of systemd that shows a desktop
// notification with notify-send), at quit and when the window is minimised; a
// window that only loses the focus keeps the game in view, so nothing is handed
// over then. Without a scheduler (or in a headless run) the schedule is kept in
// the data folder's reminders.json and logged. Cancelling stops the timers this
// data folder scheduled and forgets the kept schedule. Programs run with an argv,
// never through a shell, and their exit codes are checked.
#include <functional>
#include <string>
#include <vector>

#include "services/notifications/NotificationBridge.h"

class DesktopNotificationBridge : public NotificationBridge {
 public:
  static constexpr const char* kFileName = "reminders.json";
  static constexpr double kProgramTimeout = 5.0;

  // Runs a program and says whether it ended well (what it printed, or why not).
  using Runner = std::function<bool(const std::vector<std::string>& argv, std::string* output, std::string* error)>;
  struct Options {
    Runner run;                              // the engine's RunForOutput by default
    std::string folder;                      // the data folder by default
    std::function<bool()> windowMinimised;   // the game window's state by default
    bool useSessionScheduler = true;         // off in headless runs by default
  };

  DesktopNotificationBridge();
  explicit DesktopNotificationBridge(Options options);

  void Register(const AndroidNotifyContent& notification) override;
  void Schedule(Leaving why) override;
  void CancelAll() override;
  // Shown desktop notifications go away by themselves: nothing to clear.
  void ClearAll() override {}

  const std::vector<AndroidNotifyContent>& registered() const { return registered_; }
  std::string schedulePath() const;
  // The unit name of this data folder's reminder timer.
  std::string UnitName(size_t index) const;

 private:
  bool SchedulerRuns();
  bool ScheduleWithSession(const AndroidNotifyContent& n, const std::string& at, const std::string& unit);

  Options options_;
  std::vector<AndroidNotifyContent> registered_;
};
