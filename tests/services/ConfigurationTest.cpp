// The maker's configuration: the packaged file, the data folder's file over it,
// and broken files reported with their place while the game goes on.
#include <filesystem>
#include <fstream>

#include "fixtures/GameFixture.h"
#include "services/configuration/GameConfiguration.h"

namespace fs = std::filesystem;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Checks how the game's settings are put together from the packaged file and an optional one in
// the data folder. Tests write the override or restart with altered assets first, then look at
// Current(), which reads once per run and keeps its result, or at Read(), which parses one given
// file anew on each call. Errors are matched in the log by file and JSON path.
class ConfigurationTest : public GameTest {
 protected:
  // The temporary stream closes at the end of the statement, so the text is on disk before
  // anything reads it. A second call replaces the first text.
  void WriteOverride(const std::string& text) { std::ofstream(dataDir_ / GameConfiguration::kFileName) << text; }
  std::string OverrideFile() const { return (dataDir_ / GameConfiguration::kFileName).string(); }
};

TEST_F(ConfigurationTest, ThePackagedFileGivesEveryValueWithoutComplaint) {
  LogCapture log;
  const GameConfiguration& c = GameConfiguration::Current();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, ""), 0);
  EXPECT_EQ(&c, &GameConfiguration::Current());  // read once per run
  EXPECT_EQ(c.serverAddress, "");                // the embedded servers
  EXPECT_EQ(c.avatarUriPrefix.back(), '/');
  EXPECT_EQ(c.passwordInfix.size(), 5u);
  EXPECT_EQ(c.languageLabels.size(), 5u);
  EXPECT_FALSE(c.placementTestMode);
  // Every value is written out in the file, so a maker sees what can be set.
  std::ifstream in(fs::path(engine::Application::DefaultAssetsPath()) / GameConfiguration::kFileName);
  // With exceptions off, a parse error gives a discarded value, which the is_object check below
  // turns into a plain failure.
  engine::Json file = engine::Json::parse(in, nullptr, false);
  ASSERT_TRUE(file.is_object());
  // Goes through the record's own field list, so a field added to GameConfiguration but not to the
  // packaged file fails here by name.
  for (auto& field : engine::RecordFields<GameConfiguration>())
    EXPECT_TRUE(file.contains(field->name())) << field->name();
}

TEST_F(ConfigurationTest, TheDataFoldersFileReplacesOnlyWhatItGives) {
  WriteOverride(R"({"serverAddress": "https://games.example:8443", "storePageUrl": "https://store.example/x"})");
  const GameConfiguration& c = GameConfiguration::Current();
  EXPECT_EQ(c.serverAddress, "https://games.example:8443");
  EXPECT_EQ(c.storePageUrl, "https://store.example/x");
  // Not in the override, so the packaged value must show through.
  EXPECT_EQ(c.topScoreLeaderboardID, "topScore");
}

TEST_F(ConfigurationTest, ABrokenOverrideIsReportedAndItsGoodValuesStillCount) {
  // Errors in a single field cost only that field: in the first case the bad flag is reported and
  // the address still counts. A syntax error costs the whole file: in the fourth, the address is
  // readable but the closing brace is absent, so the default stays.
  struct Case {
    const char* text;
    const char* report;  // after the file name
    const char* server;  // what serverAddress ends as
  } cases[] = {
      {R"({"serverAddress": "https://a.example", "placementTestMode": "yes"})",
       " at /placementTestMode: expected true or false", "https://a.example"},
      {R"({"serverAdress": "https://a.example"})", " at /serverAdress: unknown field 'serverAdress'", ""},
      {R"({"serverAddress": 7})", " at /serverAddress: ", ""},
      {R"({"serverAddress": "https://a.example")", " at /: invalid JSON", ""},
      {R"(["serverAddress"])", " at /: expected an object", ""},
  };
  for (const Case& c : cases) {
    WriteOverride(c.text);
    LogCapture log;
    // Read rather than Current, which would hand back the first case's result for all the others.
    GameConfiguration read = GameConfiguration::Read(OverrideFile());
    EXPECT_EQ(log.Count(engine::LogLevel::Error, OverrideFile() + c.report), 1) << c.text;
    EXPECT_EQ(read.serverAddress, c.server) << c.text;
    EXPECT_FALSE(read.placementTestMode) << c.text;
    // No case sets this field, so it must hold its default however badly the file is broken.
    EXPECT_EQ(read.bossFightLeaderboardID, "bossFight") << c.text;
  }
}

TEST_F(ConfigurationTest, ABrokenPackagedFileLeavesTheDefaults) {
  // The restart begins a new run, so Current() reads again, now from the altered assets.
  RestartWithAssets(testing_support::AssetsWith(
      "broken-configuration", {{GameConfiguration::kFileName, R"({"storePageUrl": ["x"], "roomRegion": "eu"})"}}));
  LogCapture log;
  const GameConfiguration& c = GameConfiguration::Current();
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "GameConfiguration.json at /storePageUrl: "), 1);
  EXPECT_EQ(c.storePageUrl, GameConfiguration{}.storePageUrl);
  // The wrong type in storePageUrl does not stop the valid field after it from being taken.
  EXPECT_EQ(c.roomRegion, "eu");
  RestartWithAssets(testing_support::AssetsWith("no-configuration", {{GameConfiguration::kFileName, ""}}));
  log.Clear();
  // The "eu" of the previous run must not linger: with no file to read, the region is the default
  // again.
  EXPECT_EQ(GameConfiguration::Current().roomRegion, "local");
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "GameConfiguration.json at /: missing file"), 1);
}

}  // namespace
