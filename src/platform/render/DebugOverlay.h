#pragma once
// Dear ImGui over the game window, for testers' debug windows. F1 shows and hides
// it. Headless runs have no overlay: windows can be added but are never drawn.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Engine.h"

namespace engine {

class DebugOverlay : public EngineSystem {
 public:
  explicit DebugOverlay(Engine& engine);
  ~DebugOverlay() override;

  static DebugOverlay& Of(Engine& engine);

  // `draw` makes ImGui calls (ImGui::Begin ... ImGui::End) each frame the overlay shows.
  int AddWindow(std::function<void()> draw);
  void RemoveWindow(int id);
  size_t windowCount() const { return windows_.size(); }

  bool visible() const { return visible_; }
  void SetVisible(bool visible) { visible_ = visible; }
  // True once attached to a window's renderer.
  bool active() const { return active_; }

 private:
  void Draw();
  Engine& engine_;
  std::vector<std::pair<int, std::function<void()>>> windows_;
  int nextId_ = 1;
  int passId_ = 0;
  bool visible_ = false;
  bool active_ = false;
};

}  // namespace engine
