#include <filesystem>

#include "app/CommandLine.h"
#include "fixtures/RunProgram.h"
#include "fixtures/TestSupport.h"

using testing_support::RunProgram;

namespace {

TEST(CommandLineTest, UnderstandsEveryOption) {
  ParseResult r = ParseCommandLine({"--scene", "Main", "--frames", "30", "--headless", "--data-dir", "/tmp/d",
                                    "--assets", "/tmp/a", "--seed", "9", "--offline"});
  ASSERT_EQ(r.error, "");
  EXPECT_EQ(r.options.scene, "Main");
  EXPECT_EQ(r.options.frames, 30);
  EXPECT_TRUE(r.options.headless);
  EXPECT_EQ(r.options.dataDir, "/tmp/d");
  EXPECT_EQ(r.options.assetsDir, "/tmp/a");
  EXPECT_EQ(r.options.seed, 9u);
  EXPECT_TRUE(r.options.offline);
  EXPECT_FALSE(ParseCommandLine({}).options.offline);
}

TEST(CommandLineTest, RejectsWhatItDoesNotUnderstand) {
  struct Case {
    std::vector<std::string> args;
    std::string error;
  } cases[] = {
      {{"--bogus"}, "unknown option '--bogus'"},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-3"}, "--frames needs a whole number"},
      {{"--seed", "1x"}, "--seed needs a whole number"},
  };
  for (auto& c : cases) {
    ParseResult r = ParseCommandLine(c.args);
    EXPECT_NE(r.error.find(c.error), std::string::npos) << r.error;
  }
}

TEST(GameProgramTest, ExitsWithTwoOnAWrongFlagOrUnknownSceneAndRunsOtherwise) {
  auto dataDir = std::filesystem::temp_directory_path() / ("tbm-cli-" + std::to_string(getpid()));
  auto bad = RunProgram(TBM_GAME_BINARY, {"--no-such-flag"});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_NE(bad.output.find("unknown option '--no-such-flag'"), std::string::npos);

  auto scene = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "NoSuchScene", "--data-dir", dataDir.string()});
  EXPECT_EQ(scene.exitCode, 2);
  EXPECT_NE(scene.output.find("unknown scene 'NoSuchScene'"), std::string::npos);

  auto ok = RunProgram(TBM_GAME_BINARY, {"--headless", "--frames", "5", "--seed", "1", "--data-dir", dataDir.string()});
  EXPECT_EQ(ok.exitCode, 0) << ok.output;
  EXPECT_NE(ok.output.find("Ran 5 frames"), std::string::npos) << ok.output;
  EXPECT_TRUE(std::filesystem::exists(dataDir / "tabbymunch.log"));
  std::filesystem::remove_all(dataDir);
}

}  // namespace
