#pragma once
// Base of everything that lives in a scene (objects and components) and the
// weak handle Ref<T> that tests false once its target is destroyed.
#include <cstdint>
#include <string>
#include <type_traits>

#include "platform/core/Errors.h"
#include "platform/core/Pool.h"

namespace engine {

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  uint32_t Slot() const { return slot_; }
  uint32_t Generation() const { return generation_; }
  // Unique for the lifetime of the process.
  uint64_t InstanceId() const { return (uint64_t(generation_) << 32) | slot_; }

  // True between a call to Destroy and the end of that frame.
  bool IsDestroyPending() const { return destroyPending_; }

  static bool IsAlive(uint32_t slot, uint32_t generation);

  // Objects and components come from the engine's pool: destroying a copy of a
  // template leaves its memory for the next copy.
  static void* operator new(std::size_t size) { return Pool::Allocate(size); }
  static void operator delete(void* p, std::size_t size) noexcept { Pool::Free(p, size); }

 protected:
  friend class Engine;
  friend class GameObject;
  bool destroyPending_ = false;

 private:
  uint32_t slot_;
  uint32_t generation_;
};

// A weak handle. Copyable, cheap, never owns. `if (ref)` is "if it still exists";
// using a dead one raises MissingObjectError.
template <typename T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* target) { Reset(target); }
  template <typename U, typename = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& other) {
    Reset(other.Get());
  }

  void Reset(T* target = nullptr) {
    ptr_ = target;
    if (target) {
      const Object* o = target;
      slot_ = o->Slot();
      generation_ = o->Generation();
    } else {
      slot_ = 0;
      generation_ = 0;
    }
  }

  // The target, or nullptr once it is gone.
  T* Get() const { return (ptr_ && Object::IsAlive(slot_, generation_)) ? ptr_ : nullptr; }
  explicit operator bool() const { return Get() != nullptr; }

  T* operator->() const { return &Checked(); }
  T& operator*() const { return Checked(); }

  T& Checked() const {
    T* t = Get();
    if (!t) {
      throw MissingObjectError(ptr_ ? "The object of type " + std::string(TypeLabel()) +
                                          " has been destroyed but you are still trying to access it."
                                    : "The reference of type " + std::string(TypeLabel()) +
                                          " is not set to an object.");
    }
    return *t;
  }

  bool operator==(const Ref& other) const { return Get() == other.Get(); }
  bool operator==(const T* other) const { return Get() == other; }
  bool operator==(std::nullptr_t) const { return Get() == nullptr; }

 private:
  static const char* TypeLabel();
  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t generation_ = 0;
};

const char* DemangledName(const char* mangled);

template <typename T>
const char* Ref<T>::TypeLabel() {
  static const char* label = DemangledName(typeid(T).name());
  return label;
}

template <typename T>
const char* TypeNameOf() {
  static const char* label = DemangledName(typeid(T).name());
  return label;
}

}  // namespace engine
