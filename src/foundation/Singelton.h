#pragma once
// Base of the game's shared single-instance services: the last one made is the
// instance (nothing is destroyed); a root object is kept across scene changes.
// Reading an instance that was never made logs an error and gives nullptr.
#include <mutex>

#include "foundation/SingleInstance.h"

template <typename T>
class Singelton : public SingleInstance<T, Second::Replaces, Survives::Yes> {
 public:
  // The registered instance, or nullptr (logged) when none has been made yet.
  static T* Instance() {
    std::lock_guard lock(_lock);
    T* found = SingleInstance<T, Second::Replaces, Survives::Yes>::Find();
    if (!found) {
      engine::Log::Error(engine::Format("Instance not greate yet. Fix this. type of : {0}", engine::TypeNameOf<T>()));
    }
    return found;
  }
  // Replaces the instance, without the lock.
  static void SetInstance(T* value) {
    engine::Instances& list = engine::Engine::Current().instances();
    if (value) list.Set<T>(value);
    else list.Clear<T>();
  }

 protected:
  // Destroying any T, even a replaced one, clears the instance.
  void UnregisterInstance() override { engine::Engine::Current().instances().Clear<T>(); }

 private:
  static inline std::mutex _lock;
};
