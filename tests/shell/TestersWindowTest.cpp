// The testers' window: opened by the corners tapped in the scene's order, and
// what its entries do.
#include "fixtures/GameFixture.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/device/Device.h"
#include "platform/render/DebugOverlay.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/Player.h"
#include "shell/screens/HomeScreen.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/TestersWindow.h"

using namespace engine;

namespace {

class TestersWindowTest : public testing_support::GameTest {
 protected:
  void SetUp() override {
    LoadMain();
    // The home screen comes up about 30 frames after the start, so by now it is there to be
    // tapped.
    Frames(40);
  }
  // A tap at a design-screen point (top-left origin).
  void TapAt(glm::vec2 at) {
    engine().input().Press(at);
    Frames(1);
    engine().input().Release(at);
    Frames(1);
  }
  void TapCorners(std::initializer_list<int> corners) {
    // The indices run top left, top right, bottom left, bottom right, so the scene's order {0, 1,
    // 3, 2} goes clockwise from the top left.
    const glm::vec2 points[] = {{40, 40}, {1040, 40}, {40, 1880}, {1040, 1880}};
    for (int c : corners) TapAt(points[c]);
  }
  bool Opened() { return engine().FindObjectOfType<TestersWindow>()->opened(); }
};

TEST_F(TestersWindowTest, OnlyTheCornersInTheScenesOrderOpenIt) {
  struct Case {
    const char* label;
    std::initializer_list<int> taps;
    bool opens;
  } cases[] = {{"the order", {0, 1, 3, 2}, true},
               {"one corner wrong", {0, 1, 2, 3}, false},
               {"one short", {0, 1, 3}, false},
               {"a wrong start, then the order", {3, 0, 1, 3, 2}, true},
               {"the first corner again midway", {0, 1, 0, 1, 3, 2}, true}};
  for (const Case& c : cases) {
    // A window opened by the previous case is taken away, so that Opened() speaks for this case
    // alone.
    DebugOverlay::Of(engine()).RemoveWindow(TestersWindow::kTitle);
    Frames(200);  // a long pause starts the order again
    TapCorners(c.taps);
    EXPECT_EQ(Opened(), c.opens) << c.label;
  }
}

TEST_F(TestersWindowTest, ATapAwayFromTheCornersOrALongPauseBreaksTheOrder) {
  TapCorners({0, 1});
  TapAt({540, 960});
  // Had the tap in the middle been ignored, these two would have completed 0, 1, 3, 2.
  TapCorners({3, 2});
  EXPECT_FALSE(Opened());
  TapCorners({0, 1, 3});
  // Three seconds at 60 frames per second; without the pause the next tap would be the last of the
  // order.
  Frames(3 * 60);
  TapCorners({2});
  EXPECT_FALSE(Opened());
}

TEST_F(TestersWindowTest, ItsEntriesSwitchImmortalityBuzzAndGiveFortyGold) {
  TapCorners({0, 1, 3, 2});
  ASSERT_TRUE(Opened());
  DebugWindow& w = *DebugOverlay::Of(engine()).FindWindow(TestersWindow::kTitle);
  GamePlayManager* gpm = GamePlayManager::Instance();
  ASSERT_NE(gpm, nullptr);
  EXPECT_EQ(w.Read("Immortality"), "off");
  EXPECT_TRUE(w.SetToggle("Immortality", true));
  EXPECT_TRUE(gpm->immortality);

  // Buzzes may have been recorded before, so the three new ones are found by their offset from
  // this count.
  const size_t buzzes = Device::vibrations().size();
  EXPECT_TRUE(w.Press("Vibrate: peek (50 ms)"));
  EXPECT_TRUE(w.Press("Vibrate: pop (200 ms)"));
  EXPECT_TRUE(w.Press("Vibrate: standard"));
  ASSERT_EQ(Device::vibrations().size(), buzzes + 3);
  EXPECT_EQ(Device::vibrations()[buzzes].milliseconds, 50);
  EXPECT_EQ(Device::vibrations()[buzzes + 1].milliseconds, 200);
  EXPECT_TRUE(Device::vibrations()[buzzes + 2].standard);
  EXPECT_EQ(w.Read("Vibrations so far"), std::to_string(buzzes + 3));
  EXPECT_TRUE(w.Read("Frames per second").has_value());

  const int gold = TBM::Player::Instance().gold;
  EXPECT_TRUE(w.Press("+40 gold"));
  EXPECT_EQ(TBM::Player::Instance().gold, gold + 40);
  // The gold is checked in the player record, in the stored settings and on the home screen's
  // label, with no frame in between, so one press must update all three.
  EXPECT_EQ(StoredSettings::GetInt("gold"), gold + 40);
  HomeScreen* home = ScreenManager::Instance()->homeScreen->GetComponent<HomeScreen>();
  EXPECT_EQ(home->gold->text, std::to_string(gold + 40)) << "the home screen redraws";
}

}  // namespace
