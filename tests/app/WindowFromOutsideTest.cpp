// The game in a real window on a virtual X server, its window destroyed or killed by
// another client: the game quits cleanly, commits its settings and exits with 0.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "fixtures/VirtualDisplay.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A child process with its output in a file.
class Child {
 public:
  Child(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env,
        const fs::path& output, int inheritFd = -1) {
    pid_ = fork();
    if (pid_ != 0) return;
    int out = open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(out, 2);
    if (inheritFd >= 0) fcntl(inheritFd, F_SETFD, 0);
    for (auto& [name, value] : env) {
      if (value.empty()) unsetenv(name.c_str());
      else setenv(name.c_str(), value.c_str(), 1);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  ~Child() {
    if (running()) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;

  pid_t pid() const { return pid_; }
  bool running() const { return pid_ > 0 && !exitCode_; }
  // The exit code (128 + signal when killed), or nothing when still running after `wait`.
  std::optional<int> Wait(std::chrono::milliseconds wait) {
    auto until = std::chrono::steady_clock::now() + wait;
    while (running()) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        exitCode_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      } else if (std::chrono::steady_clock::now() >= until) {
        break;
      } else {
        std::this_thread::sleep_for(20ms);
      }
    }
    return exitCode_;
  }
  void Stop() {
    if (!running()) return;
    kill(pid_, SIGTERM);
    if (Wait(5s)) return;
    kill(pid_, SIGKILL);
    Wait(5s);
  }

 private:
  pid_t pid_ = -1;
  std::optional<int> exitCode_;
};

std::string ReadAll(const fs::path& file) {
  std::ifstream in(file);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

int Occurrences(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds wait) {
  auto until = std::chrono::steady_clock::now() + wait;
  while (!done()) {
    if (std::chrono::steady_clock::now() >= until) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

// The test's own connection survives errors about windows that went away.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

constexpr int kScreenW = 1600, kScreenH = 1000;

// A virtual X server on a free display, and a connection to it.
class VirtualDesktop {
 public:
  VirtualDesktop() : server_(kScreenW, kScreenH) {
    if (!server_.ok()) return;
    name_ = server_.name();
    XSetErrorHandler(IgnoreXError);
    display_ = XOpenDisplay(name_.c_str());
  }
  ~VirtualDesktop() {
    if (display_) XCloseDisplay(display_);
  }

  bool ok() const { return display_ != nullptr; }
  const std::string& name() const { return name_; }
  Display* display() const { return display_; }
  Window root() const { return DefaultRootWindow(display_); }

  // The mapped top-level window of process `pid` (0: none).
  Window WindowOf(pid_t pid) const {
    Atom pidAtom = XInternAtom(display_, "_NET_WM_PID", True);
    if (pidAtom == 0) return 0;
    Window rootOut = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display_, root(), &rootOut, &parent, &children, &count)) return 0;
    Window found = 0;
    for (unsigned i = 0; i < count && !found; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display_, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                             &after, &data) == Success && data) {
        XWindowAttributes a;
        if (items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(pid) &&
            XGetWindowAttributes(display_, children[i], &a) && a.map_state == IsViewable)
          found = children[i];
        XFree(data);
      }
    }
    if (children) XFree(children);
    return found;
  }

  // Something other than black in the middle of the window: a frame was drawn.
  bool ShowsAFrame(Window w) const {
    XWindowAttributes a;
    if (!XGetWindowAttributes(display_, w, &a)) return false;
    XImage* image = XGetImage(display_, w, a.width / 2, a.height / 2, 1, 1, AllPlanes, ZPixmap);
    if (!image) return false;
    unsigned long pixel = XGetPixel(image, 0, 0);
    XDestroyImage(image);
    return (pixel & 0xFFFFFF) != 0;
  }

 private:
  testing_support::VirtualDisplay server_;
  std::string name_;
  Display* display_ = nullptr;
};

struct Case {
  const char* name;
  bool paused;  // the window has lost the focus first
  bool kill;    // the client's connection killed (as xkill does) instead of the window destroyed
};

class WindowFromOutside : public ::testing::TestWithParam<Case> {};

TEST_P(WindowFromOutside, TheGameQuitsCleanlyWithItsSettingsCommitted) {
  const Case& c = GetParam();
  fs::path dir = fs::temp_directory_path() / ("tbm_outside_" + std::to_string(getpid()) + "_" + c.name);
  fs::remove_all(dir);
  fs::create_directories(dir);
  if (!testing_support::VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed (scripts/setup installs it)";
  VirtualDesktop desktop;
  ASSERT_TRUE(desktop.ok()) << "Xvfb did not start";

  fs::path data = dir / "data", output = dir / "game.log";
  // Under the sanitizers: in a window, D-Bus and the GL driver (unloaded at exit) keep
  // memory the leak checker cannot name; the game's own leaks are checked headless.
  const char* asan = std::getenv("ASAN_OPTIONS");
  std::string asanOptions = std::string(asan ? asan : "") + (asan && *asan ? ":" : "") + "detect_leaks=0";
  Child game({TBM_GAME_BINARY, "--level", "1", "--verbose", "--data-dir", data.string()},
             {{"DISPLAY", desktop.name()}, {"WAYLAND_DISPLAY", ""}, {"SDL_VIDEODRIVER", "x11"},
              {"SDL_AUDIODRIVER", "dummy"}, {"ASAN_OPTIONS", asanOptions}},
             output);
  Window window = 0;
  ASSERT_TRUE(WaitFor([&] { return (window = desktop.WindowOf(game.pid())) != 0 || !game.running(); }, 60s))
      << ReadAll(output);
  ASSERT_NE(window, 0u) << "the game ended before showing its window: " << ReadAll(output);
  ASSERT_TRUE(WaitFor([&] { return desktop.ShowsAFrame(window) || !game.running(); }, 60s)) << ReadAll(output);
  ASSERT_TRUE(game.running()) << ReadAll(output);

  // As large as this desktop allows at the 9:16 shape, room left for a frame.
  XWindowAttributes a;
  ASSERT_TRUE(XGetWindowAttributes(desktop.display(), window, &a));
  EXPECT_EQ(a.height, 944);
  EXPECT_EQ(a.width * 16, a.height * 9);

  // What the game wrote so far is not committed yet.
  const fs::path settings = data / engine::StoredSettings::kFileName;
  EXPECT_FALSE(engine::SettingsStore(settings.string()).HasKey(keys::kGold));

  if (c.paused) {
    XSetInputFocus(desktop.display(), window, RevertToParent, CurrentTime);
    XSync(desktop.display(), False);
    std::this_thread::sleep_for(200ms);
    XSetInputFocus(desktop.display(), desktop.root(), RevertToParent, CurrentTime);
    XSync(desktop.display(), False);
    ASSERT_TRUE(WaitFor([&] { return ReadAll(output).find("Application paused") != std::string::npos; }, 20s))
        << ReadAll(output);
  }
  if (c.kill) XKillClient(desktop.display(), window);
  else XDestroyWindow(desktop.display(), window);
  XSync(desktop.display(), False);

  std::optional<int> exit = game.Wait(30s);
  std::string log = ReadAll(output);
  ASSERT_TRUE(exit.has_value()) << "still running after its window went: " << log;
  EXPECT_EQ(*exit, 0) << log;
  EXPECT_EQ(Occurrences(log, "The window was closed from outside"), 1) << log;
  EXPECT_EQ(log.find("X Error"), std::string::npos) << log;
  engine::SettingsStore stored(settings.string());
  EXPECT_TRUE(stored.HasKey(keys::kGold)) << "the unsaved settings were committed at quit";
  EXPECT_TRUE(stored.HasKey(keys::kPlayerName));
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowFromOutside,
                         ::testing::Values(Case{"destroyed", false, false}, Case{"destroyedWhilePaused", true, false},
                                           Case{"killed", false, true}, Case{"killedWhilePaused", true, true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
