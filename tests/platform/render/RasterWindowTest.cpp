// The game window on a desktop without a GPU (a virtual X server of its own): it shows
// the engine's raster, pixel for pixel the frame an off-screen run draws, and presents a
// frame only when something in it changed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <optional>
#include <string>

#include "RenderTestSupport.h"
#include "fixtures/VirtualDisplay.h"
#include "platform/core/Engine.h"
#include "platform/render/PixelImage.h"
#include "platform/render/RenderSystem.h"
#include "platform/render/SoftFrame.h"

// Last: Xlib's macros would break the headers above.
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using engine::RenderSystem;
using engine::WindowRenderer;
using testing_support::VirtualDisplay;

// Room for the window at the design size, so one window pixel is one raster pixel.
constexpr int kScreenW = 1200, kScreenH = 2000;

engine::EngineOptions Options() {
  engine::EngineOptions o;
  o.headless = true;  // fixed time steps, so both runs see the same frames
  o.seed = 7;
  return o;
}

// Pictures standing, turned and moving across the frames.
class Scene {
 public:
  Scene() {
    using render_test::MakeSprite;
    using render_test::SquareSvg;
    using render_test::WriteSvg;
    MakeSprite(SquareSvg("window_red.svg", "#d04030"), {-2, -3, 0});
    turned_ = MakeSprite(WriteSvg("window_disc.svg", 120, 80, "<ellipse cx='60' cy='40' rx='58' ry='38' fill='#3070c0'/>"),
                         {1.5f, 2, 0});
    turned_->transform().SetEulerAngles({0, 0, 33});
    moving_ = MakeSprite(SquareSvg("window_green.svg", "#40a040", 60), {-3, 5, 0});
  }
  void Step(int frame) { moving_->transform().SetPosition({-3 + 0.37f * float(frame), 5 - 0.21f * float(frame), 0}); }
  void MoveApart() { turned_->transform().SetPosition({0.5f, -1, 0}); }

 private:
  engine::SpriteRenderer* turned_ = nullptr;
  engine::SpriteRenderer* moving_ = nullptr;
};

constexpr int kFrames = 6;

void Play(engine::Engine& game, Scene& scene) {
  for (int i = 0; i < kFrames; ++i) {
    scene.Step(i);
    game.Frame();
  }
}

// The game window of this process on `display`, read from the X server as another
// client would see it.
std::optional<engine::PixelImage> CaptureOwnWindow(const std::string& name) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return std::nullopt;
  std::optional<engine::PixelImage> shot;
  Atom pidAtom = XInternAtom(display, "_NET_WM_PID", True);
  Window root = DefaultRootWindow(display), rootOut = 0, parent = 0, *children = nullptr;
  unsigned count = 0;
  if (pidAtom != 0 && XQueryTree(display, root, &rootOut, &parent, &children, &count)) {
    for (unsigned i = 0; i < count && !shot; ++i) {
      Atom type = 0;
      int format = 0;
      unsigned long items = 0, after = 0;
      unsigned char* data = nullptr;
      if (XGetWindowProperty(display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items, &after,
                             &data) != Success || !data)
        continue;
      bool ours = items == 1 && *reinterpret_cast<unsigned long*>(data) == static_cast<unsigned long>(getpid());
      XFree(data);
      XWindowAttributes a;
      if (!ours || !XGetWindowAttributes(display, children[i], &a) || a.map_state != IsViewable) continue;
      XImage* image = XGetImage(display, children[i], 0, 0, unsigned(a.width), unsigned(a.height), AllPlanes, ZPixmap);
      if (!image) continue;
      engine::PixelImage out;
      out.width = a.width;
      out.height = a.height;
      out.rgba.resize(size_t(a.width) * size_t(a.height) * 4);
      for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) {
          unsigned long p = XGetPixel(image, x, y);
          uint8_t* o = &out.rgba[(size_t(y) * size_t(a.width) + size_t(x)) * 4];
          o[0] = uint8_t(p >> 16), o[1] = uint8_t(p >> 8), o[2] = uint8_t(p), o[3] = 255;
        }
      XDestroyImage(image);
      shot = std::move(out);
    }
  }
  if (children) XFree(children);
  XCloseDisplay(display);
  return shot;
}

int64_t DifferentPixels(const engine::PixelImage& a, const engine::PixelImage& b) {
  int64_t n = 0;
  for (size_t i = 0; i < a.rgba.size(); i += 4)
    if (a.rgba[i] != b.rgba[i] || a.rgba[i + 1] != b.rgba[i + 1] || a.rgba[i + 2] != b.rgba[i + 2]) ++n;
  return n;
}

class RasterWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!VirtualDisplay::Installed()) GTEST_SKIP() << "Xvfb is not installed";
    server_ = std::make_unique<VirtualDisplay>(kScreenW, kScreenH);
    ASSERT_TRUE(server_->ok()) << "Xvfb did not start";
    use_ = std::make_unique<testing_support::UseDisplay>(server_->name());
  }
  bool Open(engine::Engine& game, WindowRenderer choice) {
    std::string error;
    bool ok = RenderSystem::Of(game).OpenWindow("raster window test", &error, choice);
    EXPECT_TRUE(ok) << error;
    return ok;
  }
  std::unique_ptr<VirtualDisplay> server_;
  std::unique_ptr<testing_support::UseDisplay> use_;
};

TEST_F(RasterWindowTest, WithoutAGpuTheWindowShowsTheSameFrameAsAnOffScreenRun) {
  engine::PixelImage offScreen;
  {
    engine::Engine game(Options());
    Scene scene;
    Play(game, scene);
    scene.MoveApart();
    game.Frame();
    ASSERT_TRUE(RenderSystem::Of(game).ReadFrame(offScreen));
  }
  engine::Engine game(Options());
  ASSERT_TRUE(Open(game, WindowRenderer::Auto));
  RenderSystem& rs = RenderSystem::Of(game);
  EXPECT_TRUE(rs.showsRaster()) << "Xvfb offers no direct rendering: the raster should draw";
  Scene scene;
  Play(game, scene);
  // Later frames redrew only parts of the raster, and uploaded only those.
  EXPECT_LT(rs.softFrame()->redrawnPixels(), int64_t(RenderSystem::kDesignWidth) * RenderSystem::kDesignHeight / 4);
  // A frame drawn for a capture alone, never presented, then one that changes nothing more:
  // the window still gets the first one's pixels.
  scene.MoveApart();
  rs.RenderNow();
  game.Frame();
  EXPECT_EQ(rs.softFrame()->redrawnPixels(), 0);

  engine::PixelImage raster, shown;
  ASSERT_TRUE(rs.ReadFrame(raster));
  ASSERT_TRUE(rs.ReadWindow(shown));
  auto captured = CaptureOwnWindow(server_->name());
  ASSERT_TRUE(captured) << "the game's window is not on the X server";
  for (const engine::PixelImage* image : {&raster, &shown, &*captured}) {
    ASSERT_EQ(image->width, RenderSystem::kDesignWidth);
    ASSERT_EQ(image->height, RenderSystem::kDesignHeight);
  }
  EXPECT_EQ(DifferentPixels(raster, offScreen), 0);
  EXPECT_EQ(DifferentPixels(shown, offScreen), 0);
  EXPECT_EQ(DifferentPixels(*captured, offScreen), 0);
}

TEST_F(RasterWindowTest, AFrameIsPresentedOnlyWhenSomethingInItChanged) {
  engine::Engine game(Options());
  ASSERT_TRUE(Open(game, WindowRenderer::Soft));
  RenderSystem& rs = RenderSystem::Of(game);
  ASSERT_TRUE(rs.showsRaster());
  Scene scene;
  game.Frame();
  const int64_t first = rs.stats().presents;
  EXPECT_EQ(first, 1);
  for (int i = 0; i < 10; ++i) game.Frame();
  EXPECT_EQ(rs.stats().presents, first) << "nothing changed, yet frames were presented";
  EXPECT_EQ(rs.stats().frames, 11);

  scene.MoveApart();
  game.Frame();
  EXPECT_EQ(rs.stats().presents, first + 1);
  for (int i = 0; i < 5; ++i) game.Frame();
  EXPECT_EQ(rs.stats().presents, first + 1);

  // Drawn over the frame (the debug overlay): shown again though the game's picture is the same.
  rs.RequestPresent();
  game.Frame();
  EXPECT_EQ(rs.stats().presents, first + 2);
}

}  // namespace
