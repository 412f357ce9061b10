#pragma once
// The testers' debug windows over the game window, drawn with Dear ImGui, which only
// DebugOverlay.cpp sees: game code fills DebugWindows with toggles, buttons and texts.
// F1 shows and hides the overlay with every window; Show opens one (a tester's gesture).
// Headless runs keep the windows and their entries but draw nothing.
#include <memory>
#include <string_view>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/render/DebugWindow.h"

namespace engine {

class DebugOverlay : public EngineSystem {
 public:
  explicit DebugOverlay(Engine& engine);
  ~DebugOverlay() override;

  static DebugOverlay& Of(Engine& engine);

  // The window with this title, made on first use. The reference lasts until RemoveWindow.
  DebugWindow& Window(std::string_view title);
  DebugWindow* FindWindow(std::string_view title);
  bool RemoveWindow(std::string_view title);
  size_t windowCount() const { return windows_.size(); }
  // Opens the window and shows the overlay.
  void Show(std::string_view title);

  bool visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // True once attached to a window's renderer.
  bool active() const { return active_; }
  // Frames per second of unscaled time, over the last half second (0 before that).
  float frameRate() const { return frameRate_; }

  void BeforeUpdate() override;

 private:
  void Draw();
  void DrawWindow(DebugWindow& window);
  void AddEngineWindow();

  Engine& engine_;
  std::vector<std::unique_ptr<DebugWindow>> windows_;
  std::vector<std::unique_ptr<DebugWindow>> removedWhileDrawing_;
  bool drawing_ = false;
  int passId_ = 0;
  bool visible_ = false;
  bool active_ = false;
  float frameRate_ = 0;
  double rateTime_ = 0;
  int rateFrames_ = 0;
};

}  // namespace engine
