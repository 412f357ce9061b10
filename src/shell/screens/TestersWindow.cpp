/*
 * Counts how far presses on the screen follow a set order of corners and, once the order is
 * complete, fills and shows a window of test controls. Awake subscribes to the input, and OnPress
 * asks CornerAt where each press fell and compares it with the next expected corner. The position
 * in the order and the time of the last tap are the only state kept between presses.
 */
#include "shell/screens/TestersWindow.h"

#include "gameplay/level/GamePlayManager.h"
#include "platform/device/Device.h"
#include "platform/render/DebugOverlay.h"
#include "platform/storage/StoredSettings.h"
#include "services/sound/DeviceVibration.h"
#include "shell/player/Player.h"
#include "shell/player/PlayerEvents.h"
#include "shell/player/StoredKeys.h"

using namespace engine;

namespace {
constexpr float kDesignWidth = 1080, kDesignHeight = 1920;
}

void TestersWindow::Awake() {
  Ref<TestersWindow> self(this);
  // The subscription outlives a disabled window, so the handler checks both that the component
  // still exists and that it is active before counting a press.
  subscription_ = Engine::Current().input().Subscribe([self](const InputEvent& e) {
    TestersWindow* w = self.Get();
    if (w && e.type == InputEvent::Type::Press && w->isActiveAndEnabled()) w->OnPress(e.screen);
  });
}

void TestersWindow::OnDestroy() {
  if (subscription_) Engine::Current().input().Unsubscribe(subscription_);
}

int TestersWindow::CornerAt(glm::vec2 at) const {
  // With a cornerSize of 200, left is x up to 200, right is x from 880, top is y up to 200 and
  // bottom is y from 1720. A press at (900, 1800) is therefore corner 3.
  bool left = at.x <= cornerSize, right = at.x >= kDesignWidth - cornerSize;
  bool top = at.y <= cornerSize, bottom = at.y >= kDesignHeight - cornerSize;
  if (top && left) return 0;
  if (top && right) return 1;
  if (bottom && left) return 2;
  if (bottom && right) return 3;
  return -1;
}

void TestersWindow::OnPress(glm::vec2 at) {
  if (cornerOrder.empty()) return;
  const double now = double(Time::unscaledTime());
  // The pause is measured from the previous press, whether that one was right or wrong, and
  // matters only once the order has begun.
  if (progress_ > 0 && now - lastTap_ > maxPause) progress_ = 0;
  lastTap_ = now;
  const int corner = CornerAt(at);
  if (corner == cornerOrder[progress_]) {
    ++progress_;
  } else {
    // A wrong tap may still be the start of a new try.
    progress_ = corner == cornerOrder[0] ? 1 : 0;
  }
  // With the default order 0, 1, 3, 2, the taps 0, 1, 0 leave the progress at 1, so 1, 3, 2 then
  // opens the window. Resetting before Open keeps the index inside the order for the next press.
  if (progress_ == cornerOrder.size()) {
    progress_ = 0;
    Open();
  }
}

bool TestersWindow::opened() const {
  DebugWindow* w = DebugOverlay::Of(Engine::Current()).FindWindow(kTitle);
  return w && w->open();
}

void TestersWindow::Open() {
  Fill();
  DebugOverlay::Of(Engine::Current()).Show(kTitle);
  Log::Info("Testers' window opened");
}

void TestersWindow::Fill() {
  DebugOverlay& overlay = DebugOverlay::Of(Engine::Current());
  DebugWindow& w = overlay.Window(kTitle);
  w.AddToggle(
      "Immortality",
      [] {
        GamePlayManager* gpm = GamePlayManager::Instance();
        return gpm && gpm->immortality;
      },
      [](bool on) {
        if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->immortality = on;
        else Log::Info("No level controller in this scene: immortality is not switched");
      },
      this);
  // Adding a half before the cut to int rounds to the nearest whole: 59.6 shows as 60.
  w.AddText(
      "Frames per second", [] { return Format("{0}", int(DebugOverlay::Of(Engine::Current()).frameRate() + 0.5f)); },
      this);
  w.AddButton("Vibrate: peek (50 ms)", [] { DeviceVibration::PeekVibration(); }, this);
  w.AddButton("Vibrate: pop (200 ms)", [] { DeviceVibration::PopVibration(); }, this);
  w.AddButton("Vibrate: standard", [] { DeviceVibration::HandheldVibrate(); }, this);
  w.AddText("Vibrations so far", [] { return std::to_string(Device::vibrationCount()); }, this);
  w.AddButton(
      "+40 gold",
      [] {
        TBM::Player& player = TBM::Player::Instance();
        // The sum is changed and stored before the event is raised, so a listener reading either
        // place finds the new gold.
        player.gold += kGoldGift;
        StoredSettings::SetInt(keys::kGold, player.gold);
        PlayerEvents::Of().figuresChanged.Raise();
      },
      this);
}
