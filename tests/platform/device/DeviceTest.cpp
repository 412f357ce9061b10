/*
 * Checks how Device records vibrations, reports the network, opens links and asks the engine to
 * quit, and how the two process helpers run programs. Most tests use the engine fixture, because
 * times and the quit request come from a running engine; the process helpers need none and use
 * plain tests. Device is called through static functions that keep lists of what happened, and the
 * vibration tests count on that list being empty at the start.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "fixtures/TestSupport.h"
#include "platform/device/Device.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

class DeviceTest : public EngineTest {};

TEST_F(DeviceTest, VibrationsAreRecorded) {
  std::vector<std::pair<float, float>> shakes;
  Device::SetScreenShakeHook([&](float s, float k) { shakes.emplace_back(s, k); });
  Device::Vibrate(50);
  // Moves the clock on, so that the second vibration gets a later time than the first.
  Frames(3);
  Device::Vibrate();
  // A length of zero leaves neither a record nor a shake, which is why both lists hold two entries
  // below.
  Device::Vibrate(0);  // nothing
  const auto& v = Device::vibrations();
  ASSERT_EQ(v.size(), 2u);
  EXPECT_EQ(v[0].milliseconds, 50);
  EXPECT_FALSE(v[0].standard);
  EXPECT_TRUE(v[1].standard);
  EXPECT_EQ(v[1].milliseconds, Device::kStandardVibrationMilliseconds);
  EXPECT_GT(v[1].time, v[0].time);
  ASSERT_EQ(shakes.size(), 2u);  // the desktop shake follows every buzz
  // The hook gets seconds while the record holds milliseconds: 50 ms arrives as 0.05.
  EXPECT_FLOAT_EQ(shakes[0].first, 0.05f);
  Device::ClearVibrations();
  EXPECT_TRUE(Device::vibrations().empty());
  EXPECT_EQ(Device::vibrationCount(), 0u);
}

TEST_F(DeviceTest, ALongSessionKeepsTheLatestBuzzesAndCountsThemAll) {
  // Each length doubles as a serial number. Five more than the history holds push out 1 to 5, so
  // the list starts at 6 while the count still includes them all.
  const int buzzes = int(Device::kVibrationHistory) + 5;
  for (int i = 1; i <= buzzes; ++i) Device::Vibrate(i);
  const auto& v = Device::vibrations();
  ASSERT_EQ(v.size(), Device::kVibrationHistory);
  EXPECT_EQ(v.front().milliseconds, 6);  // the five oldest went
  EXPECT_EQ(v.back().milliseconds, buzzes);
  EXPECT_EQ(Device::vibrationCount(), size_t(buzzes));
}

TEST_F(DeviceTest, ReachableUnlessSwitchedOff) {
  EXPECT_TRUE(Device::isNetworkReachable());
  Device::SetNetworkReachable(false);
  EXPECT_EQ(Device::internetReachability(), NetworkReachability::NotReachable);
  Device::SetNetworkReachable(true);
  EXPECT_TRUE(Device::isNetworkReachable());
}

TEST_F(DeviceTest, OpenLinkRefusesSchemesOutsideTheAllowedOnes) {
  Device::SetAppLinkSchemes({"FB", "instagram", "file"});
  // The refused links cover schemes not on the list, a missing host, a missing scheme, a space or
  // line break inside, a leading dash and empty text.
  struct Case {
    const char* url;
    bool opens;
  } cases[] = {
      {"https://example.org/page?x=1", true},
      {"HTTP://example.org", true},
      {"fb://page/12345", true},
      {"instagram://user?username=tabbymunch", true},
      {"file:///etc/passwd", false},
      {"javascript:alert(1)", false},
      {"market://details?id=x", false},
      {"ftp://example.org", false},
      {"https://", false},
      {"https:///path", false},
      {"example.org", false},
      {"https://example.org/a b", false},
      {"https://example.org/\n--help", false},
      {"-https://example.org", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // A fresh capture for each link, so the message of an earlier refusal cannot satisfy the check
    // for a later one.
    LogCapture log;
    // The list keeps growing over the cases, so each one is measured against its own starting
    // size.
    size_t before = Device::openedLinks().size();
    EXPECT_EQ(Device::OpenURL(c.url), c.opens) << c.url;
    EXPECT_EQ(Device::openedLinks().size(), before + (c.opens ? 1 : 0)) << c.url;
    if (!c.opens) {
      EXPECT_TRUE(log.Has("Link not opened")) << c.url;
    }
  }
}

TEST_F(DeviceTest, LinksGoToTheLauncher) {
  std::vector<std::string> launched;
  // Stands in for the system's launcher and reports failure for any address containing "fail";
  // OpenURL passes that answer on to its caller.
  Device::SetLinkLauncher([&](const std::string& url) {
    launched.push_back(url);
    return url.find("fail") == std::string::npos;
  });
  EXPECT_TRUE(Device::OpenURL("https://example.org/ok"));
  EXPECT_FALSE(Device::OpenURL("https://example.org/fail"));  // the caller falls back
  EXPECT_FALSE(Device::OpenURL("fb://page/1"));               // no app links configured
  // The failed link was handed over too, but the fb one was refused before it reached the
  // launcher.
  EXPECT_EQ(launched, (std::vector<std::string>{"https://example.org/ok", "https://example.org/fail"}));
}

TEST(LaunchDetachedTest, StartsTheProgramWithItsArgumentsAndNoShell) {
  namespace fs = std::filesystem;
  fs::path dir = fs::temp_directory_path() / ("tbm_launch_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  // A shell would split this name and run the part after ';'.
  fs::path target = dir / "a b;touch pwned $(id)";
  std::string error;
  ASSERT_TRUE(LaunchDetached({"touch", target.string()}, &error)) << error;
  // The program runs detached and may not have finished when the call returns, so the file is
  // awaited for up to 500 x 10 ms, about 5 seconds.
  for (int i = 0; i < 500 && !fs::exists(target); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_TRUE(fs::exists(target));
  EXPECT_FALSE(fs::exists(dir / "pwned"));
  // A shell would run the second touch in the working directory, so that place is checked as well
  // as the folder.
  EXPECT_FALSE(fs::exists("pwned"));
  fs::remove_all(dir);

  EXPECT_FALSE(LaunchDetached({"tbm-no-such-program"}, &error));
  EXPECT_NE(error.find("tbm-no-such-program"), std::string::npos);
  EXPECT_FALSE(LaunchDetached({}, &error));
}

TEST(RunForOutputTest, GivesWhatTheProgramPrintedWithTheArgumentsAsGiven) {
  std::string out, error;
  // printf uses its format again for each further argument, so two arguments give two pieces, each
  // ending in a bar. Anything a shell had expanded would change the text.
  ASSERT_TRUE(RunForOutput({"printf", "%s|", "a b;echo pwned", "$(id)"}, 5, &out, &error)) << error;
  EXPECT_EQ(out, "a b;echo pwned|$(id)|");
  // The program starts and ends normally, but its non-zero exit code counts as failure.
  EXPECT_FALSE(RunForOutput({"false"}, 5, &out, &error));
  EXPECT_FALSE(RunForOutput({"tbm-no-such-program"}, 5, &out, &error));
  EXPECT_NE(error.find("tbm-no-such-program"), std::string::npos);
  EXPECT_FALSE(RunForOutput({}, 5, &out, &error));
}

TEST(RunForOutputTest, AProgramThatDoesNotEndInTimeIsStopped) {
  auto start = std::chrono::steady_clock::now();
  std::string error;
  EXPECT_FALSE(RunForOutput({"sleep", "30"}, 0.2, nullptr, &error));
  EXPECT_NE(error.find("did not finish in time"), std::string::npos);
  // Far below the 30 seconds of the sleep, so the program was not waited for, yet with room for a
  // slow machine. The null output pointer above is accepted.
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

TEST_F(DeviceTest, VersionAndQuit) {
  EXPECT_FALSE(Device::version().empty());
  EXPECT_EQ(Device::version(), Application::version());
  EXPECT_FALSE(engine().quitRequested());
  // Quit just leaves a request with the engine; the process goes on, so the flag can be read
  // afterwards.
  Device::Quit();
  EXPECT_TRUE(engine().quitRequested());
}

}  // namespace
