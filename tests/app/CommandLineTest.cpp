/*
 * Checks the command line at two levels. Some tests call ParseCommandLine directly and compare the
 * options or the error text; the others launch the built game through RunProgram and judge it by
 * its exit code, its output and the files it leaves. The exit codes expected here are 0 for a run
 * that did its job, 1 for one that started on a valid request but could not fulfil it, and 2 for a
 * wrong flag or an unknown scene. Program runs that write data get a temporary folder, so a
 * player's own settings stay out of it.
 */
#include <filesystem>
#include <fstream>

#include "app/CommandLine.h"
#include "fixtures/GameFixture.h"
#include "fixtures/RunProgram.h"
#include "fixtures/TestSupport.h"
#include "platform/storage/StoredSettings.h"

using testing_support::RunProgram;

namespace {

TEST(CommandLineTest, UnderstandsEveryOption) {
  ParseResult r = ParseCommandLine({"--scene", "Main", "--frames", "30", "--headless", "--data-dir", "/tmp/d",
                                    "--assets", "/tmp/a", "--seed", "9", "--offline", "--ads", "skip"});
  // A parse error stops the test here, before the field checks below would bury it under a row of
  // mismatches.
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.ads, "skip");
  EXPECT_EQ(r.options.scene, "Main");
  EXPECT_EQ(r.options.frames, 30);
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.dataDir, "/tmp/d");
  EXPECT_EQ(r.options.assetsDir, "/tmp/a");
  EXPECT_EQ(r.options.seed, 9u);
  EXPECT_TRUE(r.options.offline);
  EXPECT_FALSE(ParseCommandLine({}).options.offline);
  // The option takes minutes at the finest, so the seconds of the expected time are 0.
  ParseResult now = ParseCommandLine({"--now", "2026-12-24 18:30"});
  ASSERT_EQ(now.error, "");
  EXPECT_EQ(now.options.now, (engine::LocalDateTime{2026, 12, 24, 18, 30, 0}));
  EXPECT_EQ(ParseCommandLine({}).options.scene, "");  // the first scene
  EXPECT_EQ(ParseCommandLine({}).options.renderer, engine::WindowRenderer::Auto);
  EXPECT_EQ(ParseCommandLine({"--renderer", "soft"}).options.renderer, engine::WindowRenderer::Soft);
  EXPECT_EQ(ParseCommandLine({"--renderer", "gpu"}).options.renderer, engine::WindowRenderer::Gpu);
  EXPECT_EQ(ParseCommandLine({"--server", "http://10.0.0.5:8710"}).options.server, "http://10.0.0.5:8710");
  EXPECT_EQ(ParseCommandLine({}).options.server, "");
  EXPECT_EQ(ParseCommandLine({"--room-server", "10.0.0.5:5056"}).options.roomServer, "10.0.0.5:5056");
  EXPECT_FLOAT_EQ(ParseCommandLine({}).options.skill, 1.0f);  // the built-in player as sharp as it gets
  // Both ends of the range are legal: 0 is accepted here and 1 is the default. The rejection table
  // tries values just outside, such as 1.5 and -0.1.
  EXPECT_FLOAT_EQ(ParseCommandLine({"--skill", "0.5"}).options.skill, 0.5f);
  EXPECT_FLOAT_EQ(ParseCommandLine({"--skill", "0"}).options.skill, 0.0f);
  // The two options belong together: --index without --challenge is refused in the rejection
  // table.
  ParseResult challenge = ParseCommandLine({"--challenge", "boss", "--index", "4"});
  ASSERT_EQ(challenge.error, "");
  EXPECT_EQ(challenge.options.challenge, "boss");
  EXPECT_EQ(challenge.options.challengeIndex, 4);
}

TEST(GameProgramTest, StartsAtTheLogoAndReachesTheMainScene) {
  // The process id in the name keeps test processes running at the same time out of each other's
  // folder.
  auto dataDir = std::filesystem::temp_directory_path() / ("tbm-start-" + std::to_string(getpid()));
  // Start-up is judged from the output: within 150 frames the run must name the scene 'Start' and
  // report its connection. The fixed --now keeps the date from varying between runs.
  auto run = RunProgram(TBM_GAME_BINARY, {"--headless", "--frames", "150", "--now", "2026-12-24 18:30",
                                          "--data-dir", dataDir.string()});
  EXPECT_EQ(run.exitCode, 0) << run.output;
  EXPECT_NE(run.output.find("scene 'Start'"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("Internet connection available!"), std::string::npos) << run.output;
  std::filesystem::remove_all(dataDir);
}

TEST(CommandLineTest, RejectsWhatItDoesNotUnderstand) {
  // Each row pairs arguments with a piece of the message they must produce. The rows cover unknown
  // options, missing values, malformed values, values out of range and options that clash or lack
  // their partner.
  struct Case {
    std::vector<std::string> args;
    // May be just the start of the message: the row for "tomorrow" leaves out the format hint that
    // the 2026-02-30 row spells out.
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--seed", "1x"}, "--seed needs a whole number"},
      {{"--now"}, "--now needs a value"},
      {{"--now", "2026-02-30 10:00"}, "--now needs a date and time as \"YYYY-MM-DD HH:MM\""},
      {{"--now", "tomorrow"}, "--now needs a date and time"},
      {{"--ads"}, "--ads needs a value"},
      {{"--ads", "always"}, "--ads needs ready, none, fail or skip, not 'always'"},
      {{"--renderer"}, "--renderer needs a value"},
      {{"--renderer", "opengl"}, "--renderer needs auto, soft or gpu, not 'opengl'"},
      {{"--server"}, "--server needs a value"},
      {{"--server", "10.0.0.5:8710"}, "--server needs an address like http://host:port, not '10.0.0.5:8710'"},
      {{"--server", "http://a b"}, "--server needs an address like http://host:port"},
      {{"--skill"}, "--skill needs a value"},
      {{"--skill", "1.5"}, "--skill needs a number from 0 to 1, not '1.5'"},
      {{"--skill", "-0.1"}, "--skill needs a number from 0 to 1"},
      {{"--skill", "nan"}, "--skill needs a number from 0 to 1"},
      {{"--challenge", "race"}, "--challenge needs boss or time, not 'race'"},
      {{"--challenge", "time", "--index", "0"}, "--index needs a challenge number from 1, not '0'"},
      {{"--index", "2"}, "--index needs --challenge boss or time"},
      {{"--level", "2", "--challenge", "boss"}, "--level and --challenge cannot go together"},
      {{"--scene", "challenge-demo", "--challenge-demo-wait", "f", "--challenge-demo-ask", "g"},
       "--challenge-demo-wait and --challenge-demo-ask cannot go together"},
      {{"--challenge-demo-ask", "f"}, "--challenge-demo-wait and --challenge-demo-ask go with --scene challenge-demo"},
      {{"--scene", "challenge-demo", "--challenge-demo-wait"}, "--challenge-demo-wait needs a value"},
      {{"--room-server", "http://10.0.0.5:5056"}, "--room-server needs an address like host:port, not 'http://10.0.0.5:5056'"},
      {{"--room-server", "10.0.0.5"}, "--room-server needs an address like host:port"},
      {{"--room-server", "10.0.0.5:70000"}, "--room-server needs an address like host:port"},
      {{"--room-demo", "r"}, "--room-demo goes with --scene room-demo"},
  };
  for (auto& c : cases) {
    ParseResult r = ParseCommandLine(c.args);
    // Searching instead of comparing allows the shortened texts. A row that parsed without error
    // would leave nothing to find, so wrongly accepted arguments fail here as well.
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(GameProgramTest, ExitsWithTwoOnAWrongFlagOrUnknownSceneAndRunsOtherwise) {
  auto dataDir = std::filesystem::temp_directory_path() / ("tbm-cli-" + std::to_string(getpid()));
  // No data folder or frame limit is passed, because the unknown flag has to end the program
  // before either matters.
  auto bad = RunProgram(TBM_GAME_BINARY, {"--no-such-flag"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("unknown option '--no-such-flag'"), std::string::npos);

  // The flags are well formed here; it is the scene name that cannot be resolved, and this still
  // counts as a usage error with code 2.
  auto scene = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "NoSuchScene", "--data-dir", dataDir.string()});
  EXPECT_EQ(scene.exitCode, 2);
  EXPECT_NE(scene.output.find("unknown scene 'NoSuchScene'"), std::string::npos);

  // The counterpart of the two failures: a plain short run must exit with 0, report its frame
  // count and leave its log in the given data folder.
  auto ok = RunProgram(TBM_GAME_BINARY, {"--headless", "--frames", "5", "--seed", "1", "--data-dir", dataDir.string()});
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_NE(ok.output.find("Ran 5 frames"), std::string::npos) << ok.output;
  EXPECT_TRUE(std::filesystem::exists(dataDir / "tabbymunch.log"));
  std::filesystem::remove_all(dataDir);
}

}  // namespace

namespace {

using testing_support::AssetsWith;

TEST(GameProgramTest, ARunThatCannotDoItsJobExitsNonZeroWithOneLine) {
  std::string data = (std::filesystem::temp_directory_path() / "tbm-exit-codes").string();
  // The folder name is fixed, so leftovers of an earlier run are cleared before the first case.
  std::filesystem::remove_all(data);
  std::string noCatalogue = AssetsWith("no-catalogue", {{"LevelsData/LevelsData.json", ""}}).string();
  // The object's name is the number 3 where the scene needs text, so the file is valid JSON and
  // still fails while the scene is being built.
  std::string brokenScene = AssetsWith("broken-scene", {{"scenes/Main.json", "{\"objects\": [ {\"name\": 3} ]}"}}).string();
  // Holds the arguments added to the common ones, the expected exit code and a part of the output.
  // The rows with code 0 show that autoplay succeeds when the level or challenge gets decided; the
  // rows with 50 and 100 frames show it failing when the frames run out first.
  struct Case {
    std::vector<std::string> args;
    int exitCode;
    std::string line;
  } cases[] = {
      {{"--level", "99"}, 1, "tabbymunch: level 99 is not in the catalogue (levels 1 to 48)"},
      {{"--level", "1", "--assets", noCatalogue}, 1,
       "tabbymunch: the level catalogue 'LevelsData/LevelsData' could not be read"},
      {{"--scene", "Main", "--assets", brokenScene}, 1, "tabbymunch: the scene 'Main' could not be built: "},
      {{"--autoplay", "--level", "2", "--seed", "2", "--frames", "100"}, 1,
       "tabbymunch: autoplay: level 2 was not decided in 100 frames"},
      {{"--frames", "3", "--screenshot", "/nonexistent/folder/shot.png"}, 1,
       "tabbymunch: could not save the screenshot '/nonexistent/folder/shot.png'"},
      // The built-in player once waited for ever on this one: it takes its best chance after 10 s.
      {{"--autoplay", "--level", "7", "--seed", "7"}, 0, "autoplay: level 7 "},
      {{"--challenge", "time", "--index", "11"}, 1,
       "tabbymunch: time challenge 11 is not in the catalogue (challenges 1 to 10)"},
      {{"--autoplay", "--challenge", "time", "--index", "2", "--seed", "1"}, 0, "autoplay: time challenge 2 won"},
      {{"--autoplay", "--challenge", "boss", "--index", "1", "--seed", "1"}, 0, "autoplay: boss challenge 1 won"},
      {{"--autoplay", "--challenge", "boss", "--frames", "50"}, 1,
       "tabbymunch: autoplay: boss challenge was not decided in 50 frames"},
  };
  for (const Case& c : cases) {
    // The cases share one data folder, so what one run saves is there for the next. Row order can
    // therefore matter when a case is added.
    std::vector<std::string> args = {"--headless", "--data-dir", data};
    args.insert(args.end(), c.args.begin(), c.args.end());
    auto r = RunProgram(TBM_GAME_BINARY, args);
    // Names the case in a failure message, since the loop reports the same source line for each
    // row.
    std::string joined;
    for (auto& a : c.args) joined += a + " ";
    EXPECT_EQ(r.exitCode, c.exitCode) << joined << "\n" << r.output;
    EXPECT_NE(r.output.find(c.line), std::string::npos) << joined << "\n" << r.output;
  }
}

TEST(GameProgramTest, ABrokenLanguageFileAndConfigurationAreReportedAndTheGameGoesOnInEnglish) {
  namespace fs = std::filesystem;
  fs::path data = fs::temp_directory_path() / ("tbm-broken-languages-" + std::to_string(getpid()));
  fs::remove_all(data);
  fs::create_directories(data);
  {
    // The inner scope ends the store's life before the game opens the same file, and Save puts the
    // choice on disk for the game to find at start-up.
    engine::SettingsStore store((data / engine::StoredSettings::kFileName).string());
    store.SetString("language", "japanese");
    store.Save();
  }
  // The text breaks off right after the colon, so the error is expected at /storePageUrl, the
  // value that never came.
  std::ofstream(data / "GameConfiguration.json") << R"({"storePageUrl": )";
  // Valid JSON of the wrong shape: the value is a number, which must be reported by its path,
  // /items/0/value.
  std::string assets =
      AssetsWith("broken-language", {{"Files/japanese.json", R"({"items": [{"key": "play", "value": 3}]})"}}).string();
  auto r = RunProgram(TBM_GAME_BINARY,
                      {"--headless", "--scene", "Main", "--frames", "5", "--data-dir", data.string(), "--assets", assets});
  // Neither broken file may end the run: it still exits with 0 and completes its 5 frames, with
  // both problems in the output.
  EXPECT_EQ(r.exitCode, 0) << r.output;
  const std::string configuration = (data / "GameConfiguration.json").string();
  EXPECT_NE(r.output.find(configuration + " at /storePageUrl: invalid JSON"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Files/japanese.json at /items/0/value: expected a string"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("The language 'japanese' cannot be read: going on in English"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("Ran 5 frames"), std::string::npos) << r.output;
  // A fresh store reads the file as the game left it. The stored language must have changed from
  // japanese to eng, so the fallback is saved and not just used for that run.
  engine::SettingsStore after((data / engine::StoredSettings::kFileName).string());
  EXPECT_EQ(after.GetString("language"), "eng");
  fs::remove_all(data);
}

}  // namespace

namespace {

TEST(GameProgramTest, AnAutomatedRunThatEndsEarlySavesItsLastFrame) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / "tbm-early-shot";
  fs::remove_all(dir);
  fs::create_directories(dir);
  fs::path shot = dir / "end.png";
  // No --frames is given, so the run ends when autoplay decides the level. The screenshot has to
  // be written on that path too, not just when a frame count is reached.
  auto r = RunProgram(TBM_GAME_BINARY, {"--headless", "--autoplay", "--level", "1", "--seed", "3", "--data-dir",
                                        (dir / "data").string(), "--screenshot", shot.string()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  EXPECT_NE(r.output.find("autoplay: level 1 won"), std::string::npos) << r.output;
  // An ASSERT, because reading the file and asking its size make no sense without it.
  ASSERT_TRUE(fs::exists(shot));
  std::ifstream png(shot, std::ios::binary);
  char magic[4] = {};
  png.read(magic, 4);
  // A PNG file starts with the byte 0x89 followed by the letters PNG, hence the skip of one. The
  // buffer starts zeroed, so a file that is too short compares unequal.
  EXPECT_EQ(std::string(magic + 1, 3), "PNG");
  EXPECT_GT(fs::file_size(shot), 10000u);  // a drawn frame, not an empty picture
}

}  // namespace
