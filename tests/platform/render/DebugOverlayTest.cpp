#include <gtest/gtest.h>

#include "fixtures/TestSupport.h"
#include "platform/render/DebugOverlay.h"

namespace {

class DebugOverlayTest : public testing_support::EngineTest {};

TEST_F(DebugOverlayTest, HeadlessOverlayKeepsWindowsButDrawsNothing) {
  auto& overlay = engine::DebugOverlay::Of(engine());
  EXPECT_FALSE(overlay.active());
  int calls = 0;
  int id = overlay.AddWindow([&] { ++calls; });
  overlay.SetVisible(true);
  Frames(3);
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(overlay.windowCount(), 1u);
  overlay.RemoveWindow(id);
  EXPECT_EQ(overlay.windowCount(), 0u);
  EXPECT_EQ(&engine::DebugOverlay::Of(engine()), &overlay);
}

}  // namespace
