#pragma once
// Pointer events as UI elements receive them. Press, release and click are
// separate: each goes to the top-most element under the pointer and from there
// up its parents to the first that takes that kind of event; nothing else sees it.
#include <functional>
#include <glm/vec2.hpp>

#include "platform/core/Component.h"

namespace engine::ui {

struct PointerEvent {
  glm::vec2 position{0.0f};       // screen point, design pixels, origin at the bottom left (as Camera uses)
  glm::vec2 pixel{0.0f};          // the same point, origin at the top left
  glm::vec2 pressPosition{0.0f};  // where the press began (bottom-left origin)
  glm::vec2 delta{0.0f};          // movement since the last event (bottom-left axes)
  int pointer = 0;
};

// Mixed into components that want pointer events.
class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual bool TakesPress() const { return false; }
  virtual bool TakesClick() const { return false; }
  virtual bool TakesDrag() const { return false; }
  virtual void OnPointerDown(const PointerEvent&) {}
  virtual void OnPointerUp(const PointerEvent&) {}
  virtual void OnPointerClick(const PointerEvent&) {}
  virtual void OnDrag(const PointerEvent&) {}
  // A press that moved past the drag threshold begins a drag; its release ends it
  // (after OnPointerUp).
  virtual void OnBeginDrag(const PointerEvent&) {}
  virtual void OnEndDrag(const PointerEvent&) {}
};

// Callbacks for any element: set the ones it should take (a full-screen tap panel sets onDown).
class PointerListener : public Component, public PointerHandler {
 public:
  std::function<void(const PointerEvent&)> onDown;
  std::function<void(const PointerEvent&)> onUp;
  std::function<void(const PointerEvent&)> onClick;

  bool TakesPress() const override { return bool(onDown); }
  bool TakesClick() const override { return bool(onClick); }
  void OnPointerDown(const PointerEvent& e) override {
    if (onDown) onDown(e);
  }
  void OnPointerUp(const PointerEvent& e) override {
    if (onUp) onUp(e);
  }
  void OnPointerClick(const PointerEvent& e) override {
    if (onClick) onClick(e);
  }
};

}  // namespace engine::ui
