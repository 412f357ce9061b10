/*
 * Collects the game's reminders and, on leaving, turns each into a systemd user timer and a record
 * in a JSON file. Register fills a list that is not emptied afterwards, so the same reminders can
 * be scheduled again after each return. Schedule cancels the earlier round, starts the timers and
 * writes the file. CancelAll reads the timer names back from that file, which makes it the link
 * between one run of the game and the next.
 */
#include "services/notifications/DesktopNotificationBridge.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/core/Application.h"
#include "platform/core/Clock.h"
#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/device/Device.h"
#include "platform/render/RenderSystem.h"
#include "services/notifications/ReminderDelay.h"

using engine::Format;
using engine::Log;
using Json = nlohmann::json;

namespace {

DesktopNotificationBridge::Options Defaults() {
  DesktopNotificationBridge::Options o;
  o.run = [](const std::vector<std::string>& argv, std::string* output, std::string* error) {
    return engine::RunForOutput(argv, DesktopNotificationBridge::kProgramTimeout, output, error);
  };
  o.folder = engine::Application::persistentDataPath();
  // No render system, or a full-screen window, counts as not minimised, so going to the background
  // schedules nothing then.
  o.windowMinimised = [] {
    engine::RenderSystem* render = engine::RenderSystem::Find();
    return render && render->windowed() && render->minimised();
  };
  o.useSessionScheduler = !engine::Engine::Current().options().headless;
  return o;
}

// Reads the kept schedule; a file that cannot be read is reported and counts as empty.
Json ReadSchedule(const std::string& path) {
  std::error_code ec;
  // A missing file is normal after a cancel, so it gives an empty list without an error in the
  // log.
  if (!std::filesystem::exists(path, ec)) return Json::array();
  std::ifstream in(path);
  Json kept = Json::parse(in, nullptr, false);
  if (kept.is_discarded() || !kept.is_object() || !kept.contains("reminders") || !kept["reminders"].is_array()) {
    Log::Error(Format("{0}: not a schedule of reminders; it is replaced", path));
    return Json::array();
  }
  return kept["reminders"];
}

}  // namespace

DesktopNotificationBridge::DesktopNotificationBridge() : DesktopNotificationBridge(Defaults()) {}

// Fills gaps only: Defaults asks the running engine for its options, so it is called just when a
// member is missing. useSessionScheduler has no unset state, so the caller's value stands.
DesktopNotificationBridge::DesktopNotificationBridge(Options options) : options_(std::move(options)) {
  Options d;
  if (!options_.run || options_.folder.empty() || !options_.windowMinimised) d = Defaults();
  if (!options_.run) options_.run = d.run;
  if (options_.folder.empty()) options_.folder = d.folder;
  if (!options_.windowMinimised) options_.windowMinimised = d.windowMinimised;
}

std::string DesktopNotificationBridge::schedulePath() const {
  return (std::filesystem::path(options_.folder) / kFileName).string();
}

std::string DesktopNotificationBridge::UnitName(size_t index) const {
  // One name per data folder, so a later run cancels what an earlier one scheduled.
  size_t h = std::hash<std::string>{}(std::filesystem::absolute(options_.folder).lexically_normal().string());
  char hex[17];
  std::snprintf(hex, sizeof hex, "%016zx", h);
  return Format("tabbymunch-reminder-{0}-{1}", hex, index);
}

void DesktopNotificationBridge::Register(const AndroidNotifyContent& notification) {
  registered_.push_back(notification);
}

bool DesktopNotificationBridge::SchedulerRuns() {
  if (!options_.useSessionScheduler) return false;
  std::string output, error;
  // Asks merely to see whether the user's systemd answers; the printed text is not used.
  return options_.run({"systemctl", "--user", "show-environment"}, &output, &error);
}

bool DesktopNotificationBridge::ScheduleWithSession(const AndroidNotifyContent& n, const std::string& at,
                                                    const std::string& unit) {
  std::string output, error;
  // --collect unloads the unit even after a failure, which frees its name for the next round. The
  // bare -- keeps a title that starts with a dash from being read as an option.
  bool ok = options_.run({"systemd-run", "--user", "--quiet", "--collect", "--unit=" + unit, "--on-calendar=" + at,
                          "--timer-property=AccuracySec=1min", "--description=" + n.title + " weekly reminder",
                          "notify-send", "--app-name=" + n.title, "--", n.title, n.content},
                         &output, &error);
  if (!ok) Log::Error(Format("The reminder could not be handed to the session scheduler: {0}", error));
  return ok;
}

void DesktopNotificationBridge::Schedule(Leaving why) {
  // Both early returns come before CancelAll, so an earlier schedule stays untouched when they are
  // taken.
  if (registered_.empty()) return;
  if (why == Leaving::Background && !options_.windowMinimised()) {
    Log::Debug("Reminder not scheduled: the window only lost the focus");
    return;
  }
  // Has to precede the new timers: UnitName repeats for the same folder and index, and systemd
  // refuses a second unit under a name still in use.
  CancelAll();  // one reminder at a time
  const bool session = SchedulerRuns();
  const engine::LocalDateTime now = engine::Clock::Now();
  Json kept = Json::array();
  for (size_t i = 0; i < registered_.size(); ++i) {
    const AndroidNotifyContent& n = registered_[i];
    const std::string at = engine::Clock::ToText(reminder::Later(now, n.delaySeconds));
    const std::string unit = UnitName(i);
    const bool handed = session && ScheduleWithSession(n, at, unit);
    // An empty timer marks a reminder that is kept in the file alone; CancelAll skips it.
    kept.push_back({{"at", at}, {"title", n.title}, {"content", n.content}, {"timer", handed ? unit : ""}});
    if (handed) Log::Info(Format("Reminder scheduled for {0} with the session scheduler ({1})", at, unit));
    else Log::Info(Format("Reminder kept in {0} for {1}: {2}", schedulePath(), at, n.content));
  }
  std::error_code ec;
  std::filesystem::create_directories(options_.folder, ec);
  const std::string path = schedulePath(), temporary = path + ".tmp";
  {
    // Written beside the real file and renamed over it, so an interrupted write leaves no half
    // schedule under the real name. The inner scope closes the stream before the rename.
    std::ofstream out(temporary, std::ios::trunc);
    out << Json{{"reminders", kept}}.dump(1) << "\n";
    if (!out) {
      Log::Error(Format("The reminder schedule could not be written to {0}", path));
      return;
    }
  }
  std::filesystem::rename(temporary, path, ec);
  if (ec) Log::Error(Format("The reminder schedule could not be written to {0}: {1}", path, ec.message()));
}

void DesktopNotificationBridge::CancelAll() {
  const std::string path = schedulePath();
  // Takes the names from the file, not from UnitName, so it also stops timers that an earlier run
  // started.
  for (const Json& r : ReadSchedule(path)) {
    if (!r.is_object() || !r.contains("timer") || !r["timer"].is_string()) continue;
    const std::string unit = r["timer"].get<std::string>();
    if (unit.empty()) continue;
    std::string output, error;
    if (options_.run({"systemctl", "--user", "stop", unit + ".timer"}, &output, &error))
      Log::Info(Format("Reminder {0} cancelled", unit));
    else
      Log::Error(Format("The reminder {0} could not be cancelled: {1}", unit, error));
  }
  std::error_code ec;
  if (std::filesystem::remove(path, ec)) Log::Debug("The kept reminder schedule is removed");
}
