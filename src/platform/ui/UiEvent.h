#pragma once
// A list of callbacks, as buttons, sliders and drop-downs raise them.
#include <functional>
#include <utility>
#include <vector>

#include "platform/core/Format.h"
#include "platform/core/Log.h"

namespace engine::ui {

template <typename... Args>
class UiEvent {
 public:
  using Listener = std::function<void(Args...)>;
  int AddListener(Listener fn) {
    listeners_.emplace_back(nextId_, std::move(fn));
    return nextId_++;
  }
  void RemoveListener(int id) { std::erase_if(listeners_, [id](auto& l) { return l.first == id; }); }
  void RemoveAllListeners() { listeners_.clear(); }
  size_t listenerCount() const { return listeners_.size(); }
  // Every listener runs even when an earlier one fails.
  void Invoke(Args... args) {
    auto copy = listeners_;  // a listener may add or remove listeners
    for (auto& [id, fn] : copy) {
      try {
        if (fn) fn(args...);
      } catch (const std::exception& e) {
        Log::Error(Format("Error in a UI callback: {0}", e.what()));
      }
    }
  }

 private:
  std::vector<std::pair<int, Listener>> listeners_;
  int nextId_ = 1;
};

}  // namespace engine::ui
