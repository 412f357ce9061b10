// The analytics manager: each event reaches both services in their two forms, one
// JSON line each in the data folder's journal; the level and shop clocks; the
// launch count; and a journal that cannot be written never troubles the game.
#include <filesystem>
#include <fstream>

#include "fixtures/GameFixture.h"
#include "platform/storage/DataFolder.h"
#include "platform/storage/StoredSettings.h"
#include "services/AnalyticsLines.h"
#include "services/analytics/AnalytincManager.h"

using namespace engine;
using testing_support::AnalyticsLines;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Drives the analytics manager on the game's simulated clock and judges it by what lands in the
// journal. A test makes the manager through Manager(), calls it directly or through
// Provided<Analytics>, steps time with Frames, then parses the journal with AnalyticsLines. Set-up
// that must be in place when the manager starts, such as a log capture or a blocked folder, has to
// come before the first Manager() call.
class AnalyticsTest : public GameTest {
 protected:
  // Created on first use and then given one frame, which counts towards the clock: tests that want
  // a round second run 59 more. The pointer is cached, so a test that restarts the game must clear
  // it first.
  AnalytincManager& Manager() {
    if (!manager) {
      manager = GameObject::Create("AnalytincManager")->AddComponent<AnalytincManager>();
      Frames(1);
    }
    return *manager;
  }
  // The event's two lines: the custom event with its one parameter, then the design event.
  static void ExpectBothForms(const std::string& name, float value, float tolerance = 0.02f) {
    auto lines = AnalyticsLines(name);
    // A failed ASSERT leaves only this helper, not the calling test, but it does keep the indexing
    // below within bounds. Two lines in total also means that an event may be sent just once
    // before it is checked.
    ASSERT_EQ(lines.size(), 2u) << name;
    EXPECT_EQ(lines[0]["service"], "custom");
    ASSERT_EQ(lines[0]["parameters"].size(), 1u);
    EXPECT_NEAR(lines[0]["parameters"][name].get<float>(), value, tolerance);
    EXPECT_TRUE(lines[0]["value"].is_null());
    EXPECT_EQ(lines[1]["service"], "design");
    EXPECT_TRUE(lines[1]["parameters"].empty());
    EXPECT_NEAR(lines[1]["value"].get<float>(), value, tolerance);
    for (auto& line : lines) EXPECT_TRUE(line["time"].is_string());
  }
  AnalytincManager* manager = nullptr;
};

TEST_F(AnalyticsTest, ALevelLostAfterFortyTwoAndAHalfSecondsSendsThatTimeToBothServices) {
  Provided<Analytics>::Get();  // nothing yet: the logging default
  Manager();
  ASSERT_EQ(&Provided<Analytics>::Get(), static_cast<Analytics*>(manager));
  Provided<Analytics>::Get().StartLevelPlaying();
  // At 60 frames a second, 2550 frames are 42.5 seconds.
  Frames(2550);
  Provided<Analytics>::Get().EndPlayLevelLose();
  ExpectBothForms("timePlayedLevelLose", 42.5f);
  // No frame runs between the two endings, so the win must report the same 42.5: ending a level
  // does not restart its clock.
  Provided<Analytics>::Get().EndPlayLevelWin();
  ExpectBothForms("timePlayedLevelWin", 42.5f);
}

TEST_F(AnalyticsTest, TheShopClockAndTheClicksCarryTheirTimes) {
  AnalytincManager& m = Manager();
  Frames(59);  // one second since the start
  // Read once before the clicks. No frame runs among them, so all five events carry this same
  // time.
  float now = Time::realtimeSinceStartup();
  m.ClickOnShop();
  m.FacebookClick();
  m.InstagramClick();
  m.ContinueUsingGold();
  m.ContinueUsingAd();
  for (const char* name : {"shopClick", "facebookClick", "instagramClick", "continueUsingGold", "continueUsingAd"})
    ExpectBothForms(name, now);
  // A back press without a shop visit measures from the start of the game.
  m.EndShop();
  m.StartShop();
  Frames(120);
  m.EndShop();
  auto shop = AnalyticsLines("InShopScreen");
  // Two EndShop calls give two lines each, custom then design. The times are in the design lines,
  // at 1 and 3.
  ASSERT_EQ(shop.size(), 4u);
  EXPECT_NEAR(shop[1]["value"].get<float>(), now, 0.02f);
  EXPECT_NEAR(shop[3]["value"].get<float>(), 2.0f, 0.02f);
}

TEST_F(AnalyticsTest, MatchEventsKeepTheirOwnParametersAndForms) {
  AnalytincManager& m = Manager();
  // The quotes inside the name must come back unchanged after being written to JSON and parsed.
  m.SendCustomEvent("startFriendMatch", {{"friend", std::string("Mia \"the cat\"")}});
  m.SendCustomEvent("startPvpMatch", {{"friend", true}});
  m.SendCustomEvent("EndRound", {{"round", 3}});
  m.SendDesignEvent("StartMatch", 2.0f);
  m.SendDesignEvent("startBotMatch");
  auto lines = AnalyticsLines();
  // These calls write one line each, for the service they name, unlike the manager's own events,
  // which write two.
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[0]["parameters"]["friend"], "Mia \"the cat\"");
  EXPECT_EQ(lines[1]["parameters"]["friend"], true);
  EXPECT_EQ(lines[2]["parameters"]["round"], 3);
  EXPECT_EQ(lines[3]["name"], "StartMatch");
  EXPECT_EQ(lines[3]["value"], 2.0);
  EXPECT_EQ(lines[4]["service"], "design");
  EXPECT_TRUE(lines[4]["value"].is_null());
}

TEST_F(AnalyticsTest, EachLaunchCountsOnceInTheStoredSettings) {
  EXPECT_EQ(Manager().GameOpenCount(), 1);
  EXPECT_EQ(StoredSettings::GetInt("openGame"), 1);
  for (int launch = 2; launch <= 7; ++launch) {
    RestartWithAssets(Application::DefaultAssetsPath());
    // The old manager belongs to the run that just ended; clearing the pointer makes Manager()
    // build one for the new launch.
    manager = nullptr;
    EXPECT_EQ(Manager().GameOpenCount(), launch);
  }
}

TEST_F(AnalyticsTest, AFolderAnotherGameHoldsGetsNoJournalAndSaysSoOnce) {
  // Holds the folder until the test ends and must be made before the manager, so that the game
  // finds it taken.
  DataFolder otherGame(dataDir_.string());
  LogCapture log;
  AnalytincManager& m = Manager();
  ASSERT_TRUE(Application::dataFolderReadOnly());
  m.ContinueUsingAd();
  m.WatchAdPerSession();
  EXPECT_FALSE(std::filesystem::exists(AnalyticsJournal::Path()));
  EXPECT_EQ(log.Count(LogLevel::Warning, "Analytics events are not kept: the data folder is read-only"), 1);
  EXPECT_EQ(m.watchAd, 2) << "the game goes on counting";
}

TEST_F(AnalyticsTest, AJournalThatCannotBeWrittenIsLoggedOnceAndTheGameGoesOn) {
  // A directory at the journal's path makes opening it for writing fail.
  std::filesystem::create_directories(AnalyticsJournal::Path());  // a folder where the file should be
  LogCapture log;
  AnalytincManager& m = Manager();
  m.ContinueUsingGold();
  m.ClickOnShop();
  EXPECT_EQ(log.Count(LogLevel::Error, "Analytics events cannot be written to"), 1);
  Frames(2);  // the game runs on
  std::filesystem::remove(AnalyticsJournal::Path());
  m.FacebookClick();
  // Both lines come from the Facebook click. The two events sent while the path was blocked are
  // dropped, not queued for later.
  EXPECT_EQ(AnalyticsLines().size(), 2u) << "written again once the file can be";
  EXPECT_EQ(log.Count(LogLevel::Error, "Analytics events cannot be written to"), 1);
}

}  // namespace
