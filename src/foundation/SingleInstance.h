#pragma once
// Base of the game's single-instance components, on the engine's one list of
// instances (engine::Instances): a component registers itself just before its
// Awake and leaves the list after its OnDestroy. What a second component of the
// same type does is the class's own choice:
//   class Cat : public SingleInstance<Cat> {...};                              // replaces the first
//   class Popups : public SingleInstance<Popups, Second::DestroysItself, Survives::Yes> {...};
// Reading stays each class's own: `Find()` may be empty; a class that makes one
// on demand calls `FindOrMake("ObjectName")`. A component with a base of its own
// (a screen) names it last: SingleInstance<PreloadingScreen, Second::Replaces, Survives::No, BaseScreen>.
#include "platform/Engine.h"

enum class Second {
  Replaces,        // the later component becomes the instance
  DestroysItself,  // the later one destroys its object and never wakes
  IsIgnored,       // the later one lives on, unregistered
};
// Whether a registered component's object is kept across scene changes (only a root object is).
enum class Survives { No, Yes };

template <typename T, Second second = Second::Replaces, Survives survives = Survives::No,
          typename Base = engine::Component>
class SingleInstance : public Base {
 public:
  // The registered instance of this run, or nullptr.
  static T* Find() {
    return engine::Engine::HasCurrent() ? engine::Engine::Current().instances().Get<T>() : nullptr;
  }

 protected:
  // The instance; when none is registered, one is made on a new root object
  // `objectName` (kept across scene changes when `keep` is set).
  static T& FindOrMake(const char* objectName, bool keep = false) {
    if (T* found = Find()) return *found;
    engine::GameObject* holder = engine::GameObject::Create(objectName);
    if (keep) engine::DontDestroyOnLoad(*holder);
    T* made = holder->AddComponent<T>();
    // Registered by now unless its Awake waits for a batch: register it anyway.
    if (Find() != made) engine::Engine::Current().instances().Set<T>(made);
    return *made;
  }

  bool RegisterInstance() final {
    engine::Instances& list = engine::Engine::Current().instances();
    T* self = static_cast<T*>(this);
    T* current = list.Get<T>();
    if (current && current != self) {
      if constexpr (second == Second::DestroysItself) {
        engine::Destroy(&this->gameObject());
        return false;
      } else if constexpr (second == Second::IsIgnored) {
        return true;
      }
    }
    list.Set<T>(self);
    if constexpr (survives == Survives::Yes) {
      if (this->transform().parent() == nullptr) engine::DontDestroyOnLoad(this->gameObject());
    }
    return true;
  }

  void UnregisterInstance() override { engine::Engine::Current().instances().ClearIf<T>(static_cast<T*>(this)); }
};
