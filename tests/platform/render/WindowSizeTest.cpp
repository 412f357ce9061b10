// How large the window opens: the largest 9:16 window the desktop's usable area
// holds with its frame, never above the design size.
#include <gtest/gtest.h>

#include "platform/render/DesktopWindow.h"

using engine::FitPortraitWindow;
using engine::WindowBorders;
using engine::WindowSize;

namespace {

// Each expected size is a whole multiple of 9 × 16. For full HD, 1080 less 44 of frame leaves 1036
// rows, which hold 64 steps of 16: 576 × 1024. The smaller count of steps from width and height
// wins, up to 120 and down to 20.
TEST(WindowSize, TheLargestPortraitWindowTheDesktopHolds) {
  struct Case {
    const char* desktop;
    int usableW, usableH;
    WindowBorders borders;
    WindowSize expected;
  };
  // The title bar frame takes 44 off the height and 8 off the width.
  const WindowBorders none{}, titleBar{40, 4, 4, 4};
  const Case cases[] = {
      {"full HD landscape, title bar", 1920, 1080, titleBar, {576, 1024}},
      {"full HD under a panel", 1920, 1053, {37, 1, 1, 1}, {567, 1008}},
      {"QHD landscape", 2560, 1440, titleBar, {783, 1392}},
      {"4K: the design size and no more", 3840, 2160, titleBar, {1080, 1920}},
      {"portrait monitor exactly the design", 1080, 1920, none, {1080, 1920}},
      {"portrait monitor with a frame", 1080, 1920, titleBar, {1053, 1872}},
      {"narrow: the width decides", 700, 1400, titleBar, {684, 1216}},
      {"tiny: a sixth of the design", 200, 150, titleBar, {180, 320}},
      {"nothing known", 0, 0, none, {180, 320}},
  };
  for (const Case& c : cases) {
    WindowSize s = FitPortraitWindow(c.usableW, c.usableH, c.borders);
    EXPECT_EQ(s.width, c.expected.width) << c.desktop;
    EXPECT_EQ(s.height, c.expected.height) << c.desktop;
    // Compared in whole numbers, so a size rounded off the ratio by one pixel fails.
    EXPECT_EQ(s.width * 16, s.height * 9) << c.desktop << ": exactly 9:16";
    // At the smallest size the window is returned even where the desktop cannot hold it, so
    // fitting is not asked there.
    if (c.expected.height > 320) {
      EXPECT_LE(s.width + c.borders.left + c.borders.right, c.usableW) << c.desktop;
      EXPECT_LE(s.height + c.borders.top + c.borders.bottom, c.usableH) << c.desktop;
    }
  }
}

}  // namespace
