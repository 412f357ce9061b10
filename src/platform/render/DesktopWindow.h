#pragma once
// The game window's dealings with the desktop: how large it opens, and noticing
// when it is destroyed from outside (another program closing or killing it),
// which the game treats as the player closing it.
#include <string>

struct SDL_Window;
union SDL_Event;

namespace engine {

struct WindowSize {
  int width = 0;
  int height = 0;
};

struct WindowBorders {
  int top = 0;
  int left = 0;
  int bottom = 0;
  int right = 0;
};

// The largest 9:16 window whose frame (`borders` around it) fits the usable area,
// never larger than the design size and never smaller than a sixth of it.
WindowSize FitPortraitWindow(int usableWidth, int usableHeight, const WindowBorders& borders);

// Sizes a hidden window to the desktop it is on, shows it centred, and fits it
// again once the window manager has told the real size of its frame.
void ShowWindowFitted(SDL_Window* window);

// False when the desktop certainly has no GPU to draw `window` with: on X11, a server
// without direct rendering (neither DRI3 nor DRI2, as on Xvfb), where GL can only
// rasterise on the CPU; elsewhere, no GPU render node (/dev/dri/renderD*). `why` says which.
// Asking costs nothing, unlike starting a GL driver to see what it is.
bool DesktopMayHaveGpu(SDL_Window* window, std::string* why);

// Before the video system starts (so it keeps them, and puts them back when it
// quits): on X11, protocol errors about the game's window mark it lost (the game then
// quits at its next frame) instead of ending the process, and a lost connection to the
// display runs the quit path at once and ends the process with 0.
void InstallDisplayHandlers();
// Starts watching `window` for being destroyed from outside.
void WatchWindow(SDL_Window* window);
// True once the window is gone; logs it the first time.
bool WindowLost();
// An event of the window pump: marks the window lost when it says it was destroyed.
void NoteWindowEvent(const SDL_Event& event);

}  // namespace engine
