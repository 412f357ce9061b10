#include <gtest/gtest.h>

#include "UiTestSupport.h"

using namespace engine::ui;

namespace {

class RoutingTest : public ui_test::UiTest {};

TEST_F(RoutingTest, AClickCallsTheButtonOnce) {
  auto* b = CreateButton(root(), "B", "Go", {0, 0}, {300, 150});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Press({10, 10});
  EXPECT_EQ(clicks, 0);  // a press alone is no click
  EXPECT_TRUE(b->pressed());
  Release({20, 5});
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(b->pressed());
  // Released outside: no click.
  Press({0, 0});
  Release({400, 400});
  EXPECT_EQ(clicks, 1);
  // Outside entirely: nothing.
  Tap({-300, 0});
  EXPECT_EQ(clicks, 1);
}

TEST_F(RoutingTest, NonInteractableButtonsAndButtonsUnderABlockerGetNothing) {
  auto* b = CreateButton(root(), "B", "Go", {0, 0}, {300, 150});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  // A panel under the button that takes presses must not get them either: the button's image is on top.
  auto* under = CreateBlocker(root(), "Under", engine::Color::Clear());
  under->transform().SetAsFirstSibling();
  int underPresses = 0;
  under->gameObject().AddComponent<PointerListener>()->onDown = [&](const PointerEvent&) { ++underPresses; };

  b->SetInteractable(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 0);
  EXPECT_EQ(underPresses, 0);

  b->SetInteractable(true);
  auto* blocker = CreateBlocker(root(), "Blocker");
  Tap({0, 0});
  EXPECT_EQ(clicks, 0);
  blocker->gameObject().SetActive(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  // A hidden screen takes nothing.
  b->gameObject().SetActive(false);
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(underPresses, 1);
}

TEST_F(RoutingTest, AFullScreenPanelTakesPressesOnlyWhileActive) {
  auto* panel = CreateBlocker(root(), "Tap Panel", engine::Color::Clear());
  std::vector<glm::vec2> presses;
  panel->gameObject().AddComponent<PointerListener>()->onDown = [&](const PointerEvent& e) {
    presses.push_back(e.position);
  };
  Press({-200, 300});  // pixel (340, 660): the bottom-left origin puts it at y = 1260
  ASSERT_EQ(presses.size(), 1u);
  EXPECT_FLOAT_EQ(presses[0].x, 340.0f);
  EXPECT_FLOAT_EQ(presses[0].y, 1260.0f);
  Release({-200, 300});
  EXPECT_EQ(presses.size(), 1u);  // release is its own event

  panel->gameObject().SetActive(false);
  Press({-200, 300});
  Release({-200, 300});
  EXPECT_EQ(presses.size(), 1u);
  // Nothing else took it either: the UI has nothing there.
  EXPECT_FALSE(engine::ui::UiSystem::Current().IsPointerOverUi(ui_test::UiTest::Pixel({-200, 300})));
}

TEST_F(RoutingTest, EventsBubbleToTheNearestTakerAndStayInTheirCanvas) {
  auto* b = CreateButton(root(), "B", "A long label", {0, 0}, {400, 150});
  auto* icon = CreateImage(b->transform(), "Icon", engine::Color::White(), {0, 0}, {50, 50});
  int clicks = 0;
  b->onClick.AddListener([&] { ++clicks; });
  Tap({0, 0});  // on the icon: the button above it takes the click
  EXPECT_EQ(clicks, 1);
  (void)icon;

  // A later canvas with a higher order is on top.
  Canvas* top = CreateCanvas("Top", RenderMode::ScreenSpaceOverlay, 10);
  auto* cover = CreateImage(top->transform(), "Cover", engine::Color::Clear(), {0, 0}, {100, 100});
  (void)cover;
  Tap({0, 0});
  EXPECT_EQ(clicks, 1);
  top->sortingOrder = -5;
  Tap({0, 0});
  EXPECT_EQ(clicks, 2);
}

TEST_F(RoutingTest, AFailingHandlerIsLoggedAndTheFrameGoesOn) {
  auto* panel = CreateBlocker(root(), "Panel", engine::Color::Clear());
  panel->gameObject().AddComponent<PointerListener>()->onDown = [](const PointerEvent&) {
    throw std::runtime_error("boom");
  };
  testing_support::LogCapture log;
  Press({0, 0});
  EXPECT_TRUE(log.Has("boom"));
  Frames(2);
}

}  // namespace
