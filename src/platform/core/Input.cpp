/*
 * Collects input events and hands them out in one batch per Deliver, updating the polled state for
 * each event before the subscribers see it. Queued and delivering lists are swapped, so an event
 * queued by a handler waits for the next Deliver. Unsubscribing only empties an entry, and Deliver
 * erases the empty ones at its end.
 */
#include "platform/core/Input.h"

#include <algorithm>

#include "platform/core/Log.h"

namespace engine {

void Input::Queue(const InputEvent& event) { queued_.push_back(event); }

void Input::Press(glm::vec2 screen, int pointer) {
  Queue({InputEvent::Type::Press, screen, pointer, Key::None, 0});
}
void Input::Release(glm::vec2 screen, int pointer) {
  Queue({InputEvent::Type::Release, screen, pointer, Key::None, 0});
}
// Key and text events carry the pointer position last delivered; a Move still in the queue is not
// reflected.
void Input::KeyDown(Key key) { Queue({InputEvent::Type::Key, pointerPosition_, 0, key, 0}); }
void Input::TypeText(char32_t character) { Queue({InputEvent::Type::Text, pointerPosition_, 0, Key::None, character}); }
void Input::Move(glm::vec2 screen, int pointer) { Queue({InputEvent::Type::Move, screen, pointer, Key::None, 0}); }

int Input::Subscribe(Subscriber subscriber, int order) {
  int id = nextId_++;
  subscribers_.push_back({id, order, std::move(subscriber)});
  // The stable sort keeps subscribers of equal order in the order they subscribed.
  std::stable_sort(subscribers_.begin(), subscribers_.end(),
                   [](const Entry& a, const Entry& b) { return a.order < b.order; });
  return id;
}

void Input::Unsubscribe(int id) {
  for (auto& e : subscribers_) {
    // Erasing at once would shift later entries under Deliver's index and make it skip one.
    if (e.id == id) e.fn = nullptr;  // removed after delivery
  }
}

bool Input::GetMouseButtonDown(int button) const { return button == 0 && pressedThisFrame_; }
bool Input::GetMouseButtonUp(int button) const { return button == 0 && releasedThisFrame_; }
bool Input::GetMouseButton(int button) const { return button == 0 && down_; }
bool Input::GetKeyDown(Key key) const {
  return std::find(keysDown_.begin(), keysDown_.end(), key) != keysDown_.end();
}

void Input::Deliver() {
  // Cleared per batch, while down_ carries over: a press and release in the same batch leave both
  // flags true and down_ false.
  pressedThisFrame_ = releasedThisFrame_ = false;
  keysDown_.clear();
  delivering_.swap(queued_);
  queued_.clear();
  for (const InputEvent& e : delivering_) {
    switch (e.type) {
      case InputEvent::Type::Press: down_ = pressedThisFrame_ = true; pointerPosition_ = e.screen; break;
      case InputEvent::Type::Release: down_ = false; releasedThisFrame_ = true; pointerPosition_ = e.screen; break;
      case InputEvent::Type::Move: pointerPosition_ = e.screen; break;
      case InputEvent::Type::Key: keysDown_.push_back(e.key); break;
      case InputEvent::Type::Text: break;
    }
    for (size_t i = 0; i < subscribers_.size(); ++i) {
      if (!subscribers_[i].fn) continue;
      Subscriber fn = subscribers_[i].fn;  // a subscriber may unsubscribe itself
      try {
        fn(e);
      } catch (const std::exception& ex) {
        // A throwing handler is logged and the remaining subscribers still get the event.
        Log::Error(Format("Error in an input handler: {0}", ex.what()));
      }
    }
  }
  delivering_.clear();
  std::erase_if(subscribers_, [](const Entry& e) { return !e.fn; });
}

}  // namespace engine
