#pragma once
// The engine's one list of single instances: for each type, the component or
// plain object that answers for it. It lives and dies with its engine, so a new
// run (or a new test) starts with none, and it is the one place that knows which
// instances exist. Safe to read from worker threads (a worker may look up the
// main-thread queue while the main thread registers components).
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <typeindex>
#include <unordered_map>
#include <vector>

#include "platform/core/Object.h"

namespace engine {

class Component;

class Instances {
 public:
  // The registered component of type T, or nullptr.
  template <typename T>
  T* Get() const {
    std::shared_lock lock(mutex_);
    const Entry* e = Find(typeid(T));
    if (!e) return nullptr;
    if (e->owned) return static_cast<T*>(e->owned.get());
    return static_cast<T*>(e->component.Get());
  }
  // Registers `component` for T, replacing whatever was there.
  template <typename T>
  void Set(T* component) {
    std::unique_lock lock(mutex_);
    Entry& e = entries_[std::type_index(typeid(T))];
    e.owned.reset();
    e.component = component;
    e.name = TypeNameOf<T>();
  }
  // Clears T's entry if it is `component` (a replaced instance leaves the new one alone).
  template <typename T>
  void ClearIf(const T* component) {
    std::unique_lock lock(mutex_);
    auto it = entries_.find(std::type_index(typeid(T)));
    if (it != entries_.end() && !it->second.owned && it->second.component.Get() == component) entries_.erase(it);
  }
  template <typename T>
  void Clear() {
    std::unique_lock lock(mutex_);
    entries_.erase(std::type_index(typeid(T)));
  }
  // A plain object (not a component) owned by the engine: made on first use.
  template <typename T, typename Make>
  T& Own(Make&& make) {
    {
      std::shared_lock lock(mutex_);
      if (const Entry* e = Find(typeid(T)); e && e->owned) return *static_cast<T*>(e->owned.get());
    }
    // Made outside the lock: making one may need another (the player record tells its events).
    std::shared_ptr<void> made(make());
    std::unique_lock lock(mutex_);
    Entry& e = entries_[std::type_index(typeid(T))];
    if (!e.owned) {
      e.component = nullptr;
      e.owned = std::move(made);
      e.name = TypeNameOf<T>();
    }
    return *static_cast<T*>(e.owned.get());
  }

  // "Type" for each registered instance whose target is alive, for diagnostics.
  std::vector<std::string> Names() const;

 private:
  struct Entry {
    Ref<Component> component;
    std::shared_ptr<void> owned;
    const char* name = "";
  };
  const Entry* Find(const std::type_info& type) const {
    auto it = entries_.find(std::type_index(type));
    return it == entries_.end() ? nullptr : &it->second;
  }
  // Elements of an unordered_map stay put as it grows, so references handed out stay good.
  std::unordered_map<std::type_index, Entry> entries_;
  mutable std::shared_mutex mutex_;
};

}  // namespace engine
