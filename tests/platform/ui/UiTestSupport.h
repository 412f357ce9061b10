#pragma once
// A screen-space canvas and taps at canvas points (centre origin, y up).
#include "fixtures/TestSupport.h"
#include "platform/ui/UI.h"

namespace ui_test {

class UiTest : public testing_support::EngineTest {
 protected:
  UiTest() { canvas = engine::ui::CreateCanvas("Canvas"); }
  engine::Transform& root() { return canvas->transform(); }
  // Canvas point to the input's screen pixels (top-left origin).
  static glm::vec2 Pixel(glm::vec2 canvasPoint) { return {canvasPoint.x + 540.0f, 960.0f - canvasPoint.y}; }
  void Press(glm::vec2 at) { engine().input().Press(Pixel(at)); Frames(1); }
  void Release(glm::vec2 at) { engine().input().Release(Pixel(at)); Frames(1); }
  void Move(glm::vec2 at) { engine().input().Move(Pixel(at)); Frames(1); }
  void Tap(glm::vec2 at) {
    Press(at);
    Release(at);
  }
  engine::ui::Canvas* canvas;
};

}  // namespace ui_test
