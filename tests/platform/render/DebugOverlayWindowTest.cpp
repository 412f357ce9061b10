#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "fixtures/TestSupport.h"
#include "platform/render/DebugOverlay.h"
#include "platform/render/RenderSystem.h"

namespace {

// Needs a display: CTest runs it under xvfb-run with TBM_NEED_DISPLAY set, where a
// window that cannot open fails the test; a plain run without a display skips it.
class DebugOverlayWindowTest : public testing_support::EngineTest {
 protected:
  bool OpenWindow() {
    std::string error;
    if (engine::RenderSystem::Of(engine()).OpenWindow("overlay test", &error)) return true;
    if (std::getenv("TBM_NEED_DISPLAY")) ADD_FAILURE() << error;
    return false;
  }
};

TEST_F(DebugOverlayWindowTest, AShownWindowIsDrawnWithItsEntriesAndAHiddenOneIsNot) {
  if (!OpenWindow()) GTEST_SKIP() << "no display";
  auto& overlay = engine::DebugOverlay::Of(engine());
  ASSERT_TRUE(overlay.active());
  int reads = 0;
  bool flag = false;
  engine::DebugWindow& w = overlay.Window("Overview");
  w.AddText("reads", [&] { return std::to_string(++reads); });
  w.AddToggle("flag", [&] { return flag; }, [&](bool on) { flag = on; });
  w.AddButton("remove me", [&] { overlay.RemoveWindow("Overview"); });
  w.AddSlider("level", 0, 1, [] { return 0.5f; }, [](float) {});

  Frames(3);
  EXPECT_EQ(reads, 0);  // the overlay is hidden
  overlay.Show("Overview");
  Frames(3);
  EXPECT_EQ(reads, 3);
  w.SetOpen(false);
  Frames(2);
  EXPECT_EQ(reads, 3);
  EXPECT_FALSE(flag);  // nobody clicked
}

}  // namespace
