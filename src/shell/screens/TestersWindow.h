#pragma once
// The testers' window: tapping the screen's corners in the order the scene sets
// opens it over the game (through the engine's debug overlay). It switches the
// level controller's immortality, shows the frame rate, tries the vibrations and
// adds 40 gold. A tap elsewhere, a wrong corner or a long pause starts the order
// again.
#include <vector>

#include "platform/Engine.h"
#include "platform/core/Input.h"
#include "platform/data/Fields.h"

class TestersWindow : public engine::Component {
 public:
  static constexpr const char* kTitle = "Testers";
  static constexpr int kGoldGift = 40;

  // Corners: 0 top left, 1 top right, 2 bottom left, 3 bottom right.
  std::vector<int> cornerOrder{0, 1, 3, 2};
  // A corner is this many design pixels each way from the screen's corner point.
  float cornerSize = 200;
  // Seconds allowed between two taps of the order.
  float maxPause = 2.0f;

  void Awake() override;
  void OnDestroy() override;
  bool opened() const;

  static void Describe(engine::Fields<TestersWindow>& f) {
    f.Field("cornerOrder", &TestersWindow::cornerOrder)
        .Field("cornerSize", &TestersWindow::cornerSize)
        .Field("maxPause", &TestersWindow::maxPause);
  }

 private:
  void OnPress(glm::vec2 at);
  void Open();
  void Fill();
  // The corner at `at` (design pixels, top-left origin), or -1.
  int CornerAt(glm::vec2 at) const;

  int subscription_ = 0;
  size_t progress_ = 0;
  double lastTap_ = 0;
};
