#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/CommandLine.h"
#include "fixtures/RunProgram.h"
#include "fixtures/VirtualDisplay.h"

using testing_support::RunProgram;

namespace {

// Clears the display variables for one child run.
class NoDisplay : public testing_support::ScopedEnvironment {
 public:
  NoDisplay() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) Unset(name);
  }
};

std::filesystem::path Scratch(const std::string& name) {
  auto dir = std::filesystem::temp_directory_path() / ("tbm_window_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

TEST(WindowCommandLine, ScreenshotNeedsAFile) {
  EXPECT_EQ(ParseCommandLine({"--screenshot", "a.png"}).options.screenshot, "a.png");
  EXPECT_FALSE(ParseCommandLine({"--screenshot"}).error.empty());
}

TEST(WindowCommandLine, WithoutADisplayAWindowedRunSaysSoAndExitsWith2) {
  NoDisplay guard;
  auto r = RunProgram(TBM_GAME_BINARY, {"--frames", "1", "--data-dir", Scratch("data").string()});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.output.find("no display"), std::string::npos) << r.output;
  EXPECT_NE(r.output.find("--headless"), std::string::npos) << r.output;
}

TEST(WindowCommandLine, HeadlessScreenshotOfTheDemoScene) {
  auto png = Scratch("demo.png");
  std::filesystem::remove(png);
  auto r = RunProgram(TBM_GAME_BINARY, {"--headless", "--scene", "ui-demo", "--frames", "3", "--screenshot",
                                        png.string(), "--data-dir", Scratch("data").string()});
  EXPECT_EQ(r.exitCode, 0) << r.output;
  std::ifstream in(png, std::ios::binary);
  char sig[4] = {};
  in.read(sig, 4);
  EXPECT_EQ(std::string(sig + 1, 3), "PNG");
  EXPECT_GT(std::filesystem::file_size(png), 50000u);  // a full, busy frame

  // An unwritable screenshot fails the run.
  auto bad = RunProgram(TBM_GAME_BINARY, {"--headless", "--frames", "1", "--screenshot", "/no/such/dir/x.png",
                                          "--data-dir", Scratch("data").string()});
  EXPECT_EQ(bad.exitCode, 1);
  EXPECT_NE(bad.output.find("Cannot save the frame"), std::string::npos) << bad.output;
}

// On a desktop without a GPU (Xvfb): by default and with --renderer soft the engine's raster
// draws the window; --renderer gpu keeps SDL's accelerated renderer (here on a software GL).
TEST(WindowCommandLine, TheRendererFlagPicksHowTheWindowDraws) {
  if (!testing_support::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
  testing_support::VirtualDisplay server(1280, 1024);
  ASSERT_TRUE(server.ok()) << "Xvfb did not start";
  testing_support::UseDisplay use(server.name());
  // A GL driver unloaded at exit keeps memory the leak checker cannot name; the game's
  // own leaks are checked headless.
  const char* asan = std::getenv("ASAN_OPTIONS");
  use.Set("ASAN_OPTIONS", std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0");
  use.Set("SDL_AUDIODRIVER", "dummy");
  struct Case {
    std::vector<std::string> flag;
    bool raster;
  } cases[] = {{{}, true}, {{"--renderer", "soft"}, true}, {{"--renderer", "gpu"}, false}};
  for (const Case& c : cases) {
    std::vector<std::string> args = {"--level", "1", "--frames", "5", "--offline", "--data-dir",
                                     Scratch("renderer").string()};
    args.insert(args.end(), c.flag.begin(), c.flag.end());
    auto run = RunProgram(TBM_GAME_BINARY, args);
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("Renderer: "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("showing the engine's raster") != std::string::npos, c.raster) << run.output;
  }
}

}  // namespace
