#include "platform/render/DesktopWindow.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/core/Format.h"
#include "platform/core/Log.h"
#include "platform/render/RenderSystem.h"

// Last: Xlib's macros (None, Bool, ...) would break the engine's headers.
#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace engine {

namespace {
// Room for a title bar and a thin frame until the window manager says what it draws.
constexpr WindowBorders kGuessedBorders{40, 4, 4, 4};

std::atomic<bool> g_lost{false};
std::atomic<bool> g_lostLogged{false};
std::atomic<unsigned long> g_xWindow{0};

void MarkLost() { g_lost = true; }

// The game's own window not existing any more means it was destroyed under us; any
// other error is logged and the game goes on (the library's default would end the
// process with 1).
int OnXError(Display* /*display*/, XErrorEvent* error) {
  bool gone = error->error_code == BadWindow || error->error_code == BadDrawable;
  if (gone && g_xWindow != 0 && error->resourceid == g_xWindow) {
    MarkLost();
    return 0;
  }
  Log::Warning(Format("X error {0} (request {1}.{2}) ignored", int(error->error_code), int(error->request_code),
                      int(error->minor_code)));
  return 0;
}

// The connection to the display is gone (the window was killed): the library ends the
// process when this returns, so quit here, with the settings committed.
int OnXConnectionLost(Display* /*display*/) {
  static std::atomic<bool> inside{false};
  if (inside.exchange(true)) {
    std::fputs("tabbymunch: the display connection broke again while quitting\n", stderr);
    std::_Exit(1);
  }
  MarkLost();
  WindowLost();  // the log line
  if (Engine::HasCurrent()) Engine::Current().NotifyQuit();
  Log::SetFile("");
  std::fflush(nullptr);
  std::_Exit(0);
}

void Place(SDL_Window* window, const SDL_Rect& usable, const WindowBorders& borders) {
  WindowSize size = FitPortraitWindow(usable.w, usable.h, borders);
  int outerW = size.width + borders.left + borders.right;
  int outerH = size.height + borders.top + borders.bottom;
  SDL_SetWindowSize(window, size.width, size.height);
  // The position is the inside's corner; the frame goes around it.
  SDL_SetWindowPosition(window, usable.x + std::max(0, (usable.w - outerW) / 2) + borders.left,
                        usable.y + std::max(0, (usable.h - outerH) / 2) + borders.top);
}
}  // namespace

WindowSize FitPortraitWindow(int usableWidth, int usableHeight, const WindowBorders& borders) {
  constexpr int kH = RenderSystem::kDesignHeight;
  int roomW = usableWidth - borders.left - borders.right;
  int roomH = usableHeight - borders.top - borders.bottom;
  // Height from whichever side is tighter, in whole steps of 16 so the shape stays exact.
  int steps = std::min({roomH / 16, roomW / 9, kH / 16});
  steps = std::max(steps, kH / 16 / 6);
  return {steps * 9, steps * 16};
}

void ShowWindowFitted(SDL_Window* window) {
  int display = std::max(0, SDL_GetWindowDisplayIndex(window));
  SDL_Rect usable;
  if (SDL_GetDisplayUsableBounds(display, &usable) != 0 || usable.w <= 0 || usable.h <= 0) {
    Log::Warning(Format("Cannot read the desktop's size ({0}); the window keeps its size", SDL_GetError()));
    SDL_ShowWindow(window);
    return;
  }
  Place(window, usable, kGuessedBorders);
  SDL_ShowWindow(window);
  WindowBorders real;
  if (SDL_GetWindowBordersSize(window, &real.top, &real.left, &real.bottom, &real.right) == 0 &&
      (real.top | real.left | real.bottom | real.right) != 0) {
    Place(window, usable, real);
  }
  int w = 0, h = 0;
  SDL_GetWindowSize(window, &w, &h);
  Log::Info(Format("Window {0}x{1} on a usable desktop of {2}x{3}", w, h, usable.w, usable.h));
}

bool DesktopMayHaveGpu(SDL_Window* window, std::string* why) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11 && info.info.x11.display) {
    int opcode = 0, event = 0, error = 0;
    for (const char* extension : {"DRI3", "DRI2"})
      if (XQueryExtension(info.info.x11.display, extension, &opcode, &event, &error)) return true;
    if (why) *why = "the X server offers no direct rendering";
    return false;
  }
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  if (why) *why = "no GPU render node";
  return false;
}

void InstallDisplayHandlers() {
  XSetErrorHandler(OnXError);
  XSetIOErrorHandler(OnXConnectionLost);
}

void WatchWindow(SDL_Window* window) {
  g_lost = false;
  g_lostLogged = false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
  g_xWindow = static_cast<unsigned long>(info.info.x11.window);
  // The window's own X events, to see it being destroyed.
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

bool WindowLost() {
  if (!g_lost) return false;
  if (!g_lostLogged.exchange(true)) Log::Info("The window was closed from outside; quitting");
  return true;
}

void NoteWindowEvent(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return;
  const XEvent& x = event.syswm.msg->msg.x11.event;
  if (x.type == DestroyNotify && g_xWindow != 0 && x.xdestroywindow.window == g_xWindow) MarkLost();
}

}  // namespace engine
