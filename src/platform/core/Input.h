#pragma once
// Pointer and key input. The window (or a test) queues events; the engine
// delivers them to subscribers at the start of the frame and keeps the frame's state.
#include <functional>
#include <glm/vec2.hpp>
#include <vector>

namespace engine {

enum class Key { None, Escape, Space, Return, Backspace, Left, Right, Up, Down, F1 };

struct InputEvent {
  enum class Type { Press, Release, Key, Text, Move };
  Type type = Type::Press;
  glm::vec2 screen{0.0f};  // pixels, top-left origin, of the design screen
  int pointer = 0;
  Key key = Key::None;
  char32_t character = 0;  // for Text
};

class Input {
 public:
  using Subscriber = std::function<void(const InputEvent&)>;

  // Queue events for the next frame.
  void Queue(const InputEvent& event);
  void Press(glm::vec2 screen, int pointer = 0);
  void Release(glm::vec2 screen, int pointer = 0);
  void KeyDown(Key key);
  void TypeText(char32_t character);
  void Move(glm::vec2 screen, int pointer = 0);

  // Subscribers see every event in order; lower `order` first.
  int Subscribe(Subscriber subscriber, int order = 0);
  void Unsubscribe(int id);

  // State of the current frame.
  bool GetMouseButtonDown(int button = 0) const;
  bool GetMouseButtonUp(int button = 0) const;
  bool GetMouseButton(int button = 0) const;
  bool GetKeyDown(Key key) const;
  glm::vec2 mousePosition() const { return pointerPosition_; }

  // Called by the engine at the start of a frame.
  void Deliver();

 private:
  struct Entry {
    int id;
    int order;
    Subscriber fn;
  };
  std::vector<InputEvent> queued_;
  std::vector<InputEvent> delivering_;
  std::vector<Entry> subscribers_;
  std::vector<Key> keysDown_;
  int nextId_ = 1;
  glm::vec2 pointerPosition_{0.0f};
  bool down_ = false, pressedThisFrame_ = false, releasedThisFrame_ = false;
};

}  // namespace engine
