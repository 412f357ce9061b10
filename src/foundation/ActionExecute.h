#pragma once
// Fires an optional callback: nothing happens when it is empty.
#include <utility>

class ActionExecute {
 public:
  template <typename F, typename... Args>
  static void Execute(const F& action, Args&&... args) {
    if (action) action(std::forward<Args>(args)...);
  }
};
