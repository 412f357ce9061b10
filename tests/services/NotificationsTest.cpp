// The weekly reminder: its moment from every weekday and around the Saturday rule,
// what the game hands the device when it leaves and removes when it comes back,
// and the desktop bridge's programs and kept schedule.
#include <filesystem>
#include <fstream>

#include "fixtures/GameFixture.h"
#include "platform/core/Clock.h"
#include "platform/data/SceneManager.h"
#include "services/localisation/LocalizationManager.h"
#include "services/notifications/DesktopNotificationBridge.h"
#include "services/notifications/LocalNotificationManager.h"
#include "services/notifications/LocalNotify.h"
#include "services/notifications/ReminderDelay.h"

using namespace engine;

namespace {

// The parsed value is dereferenced without a check, so pass only text that Clock::Parse accepts,
// such as "2027-01-04 07:10".
LocalDateTime At(const char* text) { return *Clock::Parse(text); }

// Target keeps the time of day and moves to the next Saturday, except on a Saturday before 13:00,
// when it is 13:00 that same day. From 13:00 on, a Saturday counts as over and the target is a
// full week away.
TEST(ReminderDelayTest, TheComingSaturdayAtTheSameTimeOrOnASaturdayMorningOneOClock) {
  constexpr double kDay = 86400, kHour = 3600;
  struct Case {
    const char* now;  // 2027-01-03 is a Sunday
    const char* target;
    // Distance from now to target. Saturday 09:15 to 13:00 is 3 * 3600 + 45 * 60 = 13500, the
    // delay the desktop bridge tests register.
    double seconds;
  } cases[] = {
      {"2027-01-03 00:00", "2027-01-09 00:00:00", 6 * kDay},              // Sunday midnight
      {"2027-01-04 07:10", "2027-01-09 07:10:00", 5 * kDay},              // Monday
      {"2027-01-06 18:30", "2027-01-09 18:30:00", 3 * kDay},              // Wednesday evening
      {"2027-01-08 23:59", "2027-01-09 23:59:00", 1 * kDay},              // Friday, a minute to midnight
      {"2027-01-09 00:00", "2027-01-09 13:00:00", 13 * kHour},            // Saturday midnight
      {"2027-01-09 09:15", "2027-01-09 13:00:00", 3 * kHour + 45 * 60},   // Saturday morning
      {"2027-01-09 12:59", "2027-01-09 13:00:00", 60},                    // the last minute of the rule
      {"2027-01-09 13:00", "2027-01-16 13:00:00", 7 * kDay},              // one o'clock: next week
      {"2027-01-09 13:05", "2027-01-16 13:05:00", 7 * kDay},
      {"2027-01-09 23:30", "2027-01-16 23:30:00", 7 * kDay},
      {"2026-12-31 10:00", "2027-01-02 10:00:00", 2 * kDay},              // across the new year
      {"2028-02-26 15:00", "2028-03-04 15:00:00", 7 * kDay},              // across a 29 February
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Clock::ToText(reminder::Target(At(c.now))), c.target) << c.now;
    EXPECT_DOUBLE_EQ(reminder::SecondsUntil(At(c.now)), c.seconds) << c.now;
  }
  // Days count from Sunday as 0 to Saturday as 6. The last date checks the leap day of a century
  // year divisible by 400: 2000-02-29 was a Tuesday, so 2.
  EXPECT_EQ(reminder::Weekday(At("2027-01-03 00:00")), 0);
  EXPECT_EQ(reminder::Weekday(At("2027-01-09 00:00")), 6);
  EXPECT_EQ(reminder::Weekday(At("2000-02-29 00:00")), 2);
}

// What the game asked of the device, in order.
class RecordingBridge : public NotificationBridge {
 public:
  // Writes into a list the test owns, because the bridge itself is moved into LocalNotify and the
  // test keeps no handle on it.
  explicit RecordingBridge(std::vector<std::string>* calls) : calls_(calls) {}
  void Register(const AndroidNotifyContent& n) override {
    // One line per call, as "register <seconds> <title> <ticker>: <content>". The tests compare
    // this text, so a change of the format must be made in their expectations too.
    calls_->push_back("register " + std::to_string(n.delaySeconds) + " " + n.title + " " + n.ticker + ": " + n.content);
  }
  void Schedule(Leaving why) override { calls_->push_back(why == Leaving::Quit ? "schedule quit" : "schedule"); }
  void CancelAll() override { calls_->push_back("cancel"); }
  void ClearAll() override { calls_->push_back("clear"); }

 private:
  std::vector<std::string>* calls_;
};

// Runs LocalNotify against a recording bridge, so the order of its calls can be compared as a list
// of words.
class LocalNotifyTest : public testing_support::GameTest {
 protected:
  // The fixed time is shared static state; without this reset the next test would start on this
  // one's date.
  ~LocalNotifyTest() override { Clock::SetFixed(std::nullopt); }
  void StartMain(std::vector<std::string>* calls) {
    ASSERT_TRUE(SceneManager::LoadScene("Main"));
    ASSERT_NE(LocalNotify::Instance(), nullptr);
    // The recorder goes in before the first frame runs, so the clear, cancel and register of the
    // start reach it and not the bridge it replaces.
    LocalNotify::Instance()->SetBridge(std::make_unique<RecordingBridge>(calls));
    Frames(1);
  }
};

TEST_F(LocalNotifyTest, TheReminderIsRegisteredAtStartHandedOverOnLeavingAndRemovedOnComingBack) {
  Clock::SetFixed(At("2027-01-06 18:30"));  // a Wednesday: 3 days
  std::vector<std::string> calls;
  StartMain(&calls);
  // Looked up instead of spelled out, so the test does not depend on the wording of the loaded
  // text.
  const std::string text = LocalizationManager::Instance()->GetLocalizedValue("localnotify");
  // Old reminders are removed before the new one is registered. Wednesday 18:30 to Saturday 18:30
  // is 3 * 86400 = 259200 seconds.
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "cancel",
                                             "register 259200 Tabbymunch Tabbymunch: " + text}));
  calls.clear();
  // Leaving clears and cancels once more before it schedules; registering is not repeated, since
  // the content of the start still stands.
  engine().SetApplicationPaused(true);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "cancel", "schedule"}));
  calls.clear();
  engine().SetApplicationPaused(false);
  EXPECT_EQ(calls, (std::vector<std::string>{"clear", "cancel"})) << "coming back removes what was handed over";
  calls.clear();
  // Quitting hands the reminder over directly, with no clear or cancel before it, and gives Quit
  // as the reason.
  engine().NotifyQuit();
  EXPECT_EQ(calls, (std::vector<std::string>{"schedule quit"}));
}

// Builds the components by hand instead of loading Main, so the localization manager exists but
// has no texts to look up.
TEST_F(LocalNotifyTest, WithoutALanguageLoadedTheReminderSaysTheTextIsMissing) {
  std::vector<std::string> calls;
  GameObject* holder = GameObject::Create("Notifications");
  holder->AddComponent<LocalizationManager>();
  LocalNotify* notify = holder->AddComponent<LocalNotify>();
  notify->SetBridge(std::make_unique<RecordingBridge>(&calls));
  holder->AddComponent<LocalNotificationManager>();
  Frames(1);
  // Stops here on an empty list, since back() below needs at least one call.
  ASSERT_FALSE(calls.empty());
  // The leading ": " ties the match to the content part of the register line, right after the
  // ticker.
  EXPECT_NE(calls.back().find(": Localized text not found"), std::string::npos) << calls.back();
}

// The desktop bridge with the programs it would run answered by the test.
class DesktopBridgeTest : public testing_support::EngineTest {
 protected:
  // A Saturday morning before one o'clock, so the tests below expect the reminder at 13:00 the
  // same day.
  DesktopBridgeTest() { Clock::SetFixed(At("2027-01-09 09:15")); }
  ~DesktopBridgeTest() override { Clock::SetFixed(std::nullopt); }

  // Makes a bridge with one reminder registered and nothing scheduled. Its callbacks point back
  // into the fixture, which must outlive it.
  DesktopNotificationBridge Bridge(bool schedulerRuns, bool runFails = false) {
    DesktopNotificationBridge::Options o;
    o.folder = dataDir_.path;
    // Read at each call, so a test can minimise the window after the bridge is made.
    o.windowMinimised = [this] { return minimised; };
    o.run = [this, schedulerRuns, runFails](const std::vector<std::string>& argv, std::string*, std::string* error) {
      std::string line;
      // Brackets around each argument show where it begins and ends; joined by spaces alone, one
      // argument with spaces would look like several.
      for (const std::string& a : argv) line += (line.empty() ? "" : " ") + ("[" + a + "]");
      ran.push_back(line);
      // This probe tells the bridge whether a session scheduler is there. The first comparison
      // also keeps argv[2] from being read for other programs.
      if (argv[0] == "systemctl" && argv[2] == "show-environment") return schedulerRuns;
      if (runFails && argv[0] == "systemd-run") {
        *error = "Failed to start transient timer unit";
        return false;
      }
      return true;
    };
    DesktopNotificationBridge bridge(o);
    // 13500 seconds after 09:15 is 13:00. The semicolon in the content would end a command in a
    // shell, so it shows whether the text stays one argument.
    bridge.Register({13500, "Tabbymunch", "The cat is hungry; come back!", "Tabbymunch"});
    return bridge;
  }
  // A missing file reads as "", the same as an empty one, so the tests cannot tell the two apart
  // and do not need to.
  std::string Kept() {
    std::ifstream in(std::filesystem::path(dataDir_.path) / DesktopNotificationBridge::kFileName);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  bool minimised = false;
  std::vector<std::string> ran;
};

TEST_F(DesktopBridgeTest, AtQuitTheSessionSchedulerGetsATimerThatTheReturnCancels) {
  testing_support::LogCapture log;
  DesktopNotificationBridge bridge = Bridge(true);
  bridge.Schedule(NotificationBridge::Leaving::Quit);
  const std::string unit = bridge.UnitName(0);
  ASSERT_EQ(ran.size(), 2u);
  EXPECT_EQ(ran[0], "[systemctl] [--user] [show-environment]");
  // The timer gets a calendar time, not a delay. The "--" ends the options of notify-send, so
  // title and text are taken as plain words whatever they begin with.
  EXPECT_EQ(ran[1], "[systemd-run] [--user] [--quiet] [--collect] [--unit=" + unit +
                        "] [--on-calendar=2027-01-09 13:00:00] [--timer-property=AccuracySec=1min]"
                        " [--description=Tabbymunch weekly reminder] [notify-send] [--app-name=Tabbymunch] [--]"
                        " [Tabbymunch] [The cat is hungry; come back!]")
      << "one argument each, no shell between";
  // The unit name must reach the file, since the next run has only that to find the timer by.
  EXPECT_NE(Kept().find(unit), std::string::npos);
  EXPECT_TRUE(log.Has("Reminder scheduled for 2027-01-09 13:00:00 with the session scheduler"));

  ran.clear();
  // The next run of the game, from the same data folder, cancels it when it starts.
  DesktopNotificationBridge again = Bridge(true);
  again.CancelAll();
  // Stops the timer unit by its kept name, without probing for the scheduler first.
  EXPECT_EQ(ran, (std::vector<std::string>{"[systemctl] [--user] [stop] [" + unit + ".timer]"}));
  EXPECT_EQ(Kept(), "");
  ran.clear();
  again.CancelAll();
  EXPECT_TRUE(ran.empty()) << "nothing left to cancel";
}

TEST_F(DesktopBridgeTest, ALostFocusHandsNothingOverAndAMinimisedWindowDoes) {
  DesktopNotificationBridge bridge = Bridge(true);
  // With the window not minimised the bridge returns before even probing for the scheduler.
  bridge.Schedule(NotificationBridge::Leaving::Background);
  EXPECT_TRUE(ran.empty());
  EXPECT_EQ(Kept(), "");
  minimised = true;
  bridge.Schedule(NotificationBridge::Leaving::Background);
  ASSERT_EQ(ran.size(), 2u);
  // rfind from position 0 matches only at the start, so this is a prefix test.
  EXPECT_EQ(ran[1].rfind("[systemd-run]", 0), 0u);
}

TEST_F(DesktopBridgeTest, WithoutASchedulerOrWhenItRefusesTheScheduleIsKeptInTheDataFolder) {
  // First round: no scheduler answers. Second: it answers the probe but refuses the timer. Both
  // must end with the same kept file.
  for (bool schedulerRuns : {false, true}) {
    testing_support::LogCapture log;
    ran.clear();
    DesktopNotificationBridge bridge = Bridge(schedulerRuns, /*runFails=*/true);
    bridge.Schedule(NotificationBridge::Leaving::Quit);
    const std::string kept = Kept();
    EXPECT_NE(kept.find("\"at\": \"2027-01-09 13:00:00\""), std::string::npos) << kept;
    EXPECT_NE(kept.find("The cat is hungry; come back!"), std::string::npos);
    // An empty timer name marks an entry that no scheduler holds, which is why CancelAll below
    // runs no program and only empties the file.
    EXPECT_NE(kept.find("\"timer\": \"\""), std::string::npos) << "nothing to cancel later";
    EXPECT_TRUE(log.Has("Reminder kept in"));
    if (schedulerRuns) EXPECT_TRUE(log.Has("Failed to start transient timer unit"));
    ran.clear();
    bridge.CancelAll();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(Kept(), "");
  }
}

TEST_F(DesktopBridgeTest, ABrokenKeptScheduleIsReportedAndReplaced) {
  // Valid neither as JSON, with its brace left open, nor as a list of reminders. The temporary
  // stream closes at the end of the statement, so the text is on disk before the bridge reads it.
  std::ofstream(std::filesystem::path(dataDir_.path) / DesktopNotificationBridge::kFileName) << "{\"reminders\": 7";
  testing_support::LogCapture log;
  DesktopNotificationBridge bridge = Bridge(false);
  bridge.CancelAll();
  EXPECT_TRUE(log.Has("not a schedule of reminders"));
  EXPECT_TRUE(ran.empty());
  // The broken file must not block later schedules: a new one takes its place.
  bridge.Schedule(NotificationBridge::Leaving::Quit);
  EXPECT_NE(Kept().find("2027-01-09 13:00:00"), std::string::npos);
}

}  // namespace
