#pragma once
// Routes the engine's pointer and key input to the UI: each press, release and
// click goes to the top-most raycast target under the pointer and up from it to
// the first element that takes that event; what nothing takes is dropped.
// Typing goes to the focused input field.
#include <glm/vec2.hpp>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Object.h"
#include "platform/ui/Pointer.h"

namespace engine::ui {

class Canvas;
class Graphic;
class InputField;

class UiSystem : public EngineSystem {
 public:
  explicit UiSystem(Engine& engine);
  ~UiSystem() override;

  static UiSystem& Of(Engine& engine);
  static UiSystem& Current() { return Of(Engine::Current()); }
  static UiSystem* Find();

  void Add(Canvas& canvas);
  void Remove(Canvas& canvas);

  // The top-most raycast target of every canvas at `pixel` (top-left origin), laid out as now.
  Graphic* Raycast(glm::vec2 pixel);
  // Whether any element would take a press there (for game code that must not throw through a menu).
  bool IsPointerOverUi(glm::vec2 pixel) { return Raycast(pixel) != nullptr; }

  InputField* focused() const;
  void Focus(InputField* field);

  // Movement (pixels) after which a press turns into a drag and no longer clicks.
  float dragThreshold = 12.0f;

 private:
  struct Pointer {
    int id = 0;
    bool down = false;
    bool eligibleForClick = false;
    bool dragging = false;
    glm::vec2 pressPixel{0.0f};
    glm::vec2 lastPixel{0.0f};
    Ref<Component> press, click, drag;
  };
  void OnInput(const InputEvent& e);
  void LayoutAll();
  Pointer& PointerFor(int id);
  static Component* Handler(Graphic* hit, bool (PointerHandler::*takes)() const);
  static PointerEvent MakeEvent(const Pointer& p, glm::vec2 pixel);

  Engine& engine_;
  int subscription_ = 0;
  std::vector<Canvas*> canvases_;
  std::vector<Pointer> pointers_;
  Ref<Component> focused_;
};

}  // namespace engine::ui
