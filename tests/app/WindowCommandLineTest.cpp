#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "app/CommandLine.h"
#include "fixtures/RunProgram.h"

using testing_support::RunProgram;

namespace {

// Clears the display variables for one child run.
class NoDisplay {
 public:
  NoDisplay() {
    for (const char* name : kNames) {
      const char* v = std::getenv(name);
      saved_.push_back(v ? std::optional<std::string>(v) : std::nullopt);
      unsetenv(name);
    }
  }
  ~NoDisplay() {
    for (size_t i = 0; i < saved_.size(); ++i)
      if (saved_[i]) setenv(kNames[i], saved_[i]->c_str(), 1);
  }

 private:
  static constexpr const char* kNames[] = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
  std::vector<std::optional<std::string>> saved_;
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

}  // namespace
