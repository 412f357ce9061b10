#pragma once
// Base of the game's single-instance components: the last one made is the
// instance; a root object is kept across scene changes.
#include <mutex>

#include "platform/Engine.h"

template <typename T>
class Singelton : public engine::Component {
 public:
  // The registered instance, or nullptr (logged) when none has been made yet.
  static T* Instance() {
    std::lock_guard lock(_lock);
    T* found = _instance.Get();
    if (!found) {
      engine::Log::Error(engine::Format("Instance not greate yet. Fix this. type of : {0}", engine::TypeNameOf<T>()));
    }
    return found;
  }
  static void SetInstance(T* value) { _instance = value; }

 protected:
  // Derived components that override these call them first.
  void Awake() override {
    _instance = dynamic_cast<T*>(this);
    if (transform().parent() == nullptr) engine::DontDestroyOnLoad(gameObject());
  }
  void OnDestroy() override { _instance = nullptr; }

 private:
  static inline engine::Ref<T> _instance;
  static inline std::mutex _lock;
};
