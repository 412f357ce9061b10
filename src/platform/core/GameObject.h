#pragma once
// A thing in the scene: a name, a tag, a layer, an active flag, a Transform and
// the components that give it behaviour. Owned by the engine; hold it by Ref.
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace engine {

class Engine;

class GameObject final : public Object {
 public:
  // Makes an active object at the root of the current engine's scene (or under `parent`).
  static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);

  const std::string& name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }
  const std::string& tag() const { return tag_; }
  void SetTag(std::string tag);
  bool CompareTag(std::string_view tag) const { return tag_ == tag; }
  int layer() const { return layer_; }
  void SetLayer(int layer);

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  Transform& transform() const { return *transform_; }

  template <typename T>
  T* AddComponent() {
    static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
    static_assert(!std::is_same_v<T, Transform>, "every object has its Transform already");
    auto c = std::make_unique<T>();
    constexpr bool hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
    constexpr bool hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
    T* raw = c.get();
    Attach(std::move(c), TypeNameOf<T>(), hasUpdate, hasLateUpdate);
    return raw;
  }
  // For factories that know the type only at run time.
  Component* AddComponent(std::unique_ptr<Component> c, const char* typeName, bool hasUpdate,
                          bool hasLateUpdate) {
    Component* raw = c.get();
    Attach(std::move(c), typeName, hasUpdate, hasLateUpdate);
    return raw;
  }

  template <typename T>
  T* GetComponent() const {
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponents() const {
    std::vector<T*> out;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    return out;
  }
  // Depth first, this object first; inactive objects only when asked.
  template <typename T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* child : transform_->children()) {
      if (T* t = child->gameObject().template GetComponentInChildren<T>(includeInactive)) return t;
    }
    return nullptr;
  }
  template <typename T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    CollectInChildren<T>(out, includeInactive);
    return out;
  }
  template <typename T>
  T* GetComponentInParent() const {
    for (Transform* t = transform_; t; t = t->parent()) {
      if (T* c = t->gameObject().template GetComponent<T>()) return c;
    }
    return nullptr;
  }

  using ComponentList = PoolVector<std::unique_ptr<Component>>;
  const ComponentList& components() const { return components_; }

  // Kept when the scene changes (set on the root of its hierarchy).
  bool survivesSceneChange() const;

  // Position among the scene's root objects.
  int RootIndex() const;

 private:
  friend class Engine;
  friend class Transform;
  explicit GameObject(Engine& engine, std::string name);
  ~GameObject() override;

  void Attach(std::unique_ptr<Component> c, const char* typeName, bool hasUpdate, bool hasLateUpdate);
  void OnParentChanged(bool nowRoot);
  void AfterParentChanged();
  void RefreshActive(bool notify);
  template <typename T>
  void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (auto& c : components_) {
      if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
    }
    for (Transform* child : transform_->children())
      child->gameObject().template CollectInChildren<T>(out, includeInactive);
  }

  Engine& engine_;
  std::string name_;
  std::string tag_ = "Untagged";
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = false;
  bool survives_ = false;
  int objectIndex_ = -1;  // in the engine's object list
  Transform* transform_ = nullptr;
  ComponentList components_;
};

template <typename T>
T* Component::GetComponent() const {
  return gameObject_->GetComponent<T>();
}
template <typename T>
T* Component::GetComponentInChildren(bool includeInactive) const {
  return gameObject_->GetComponentInChildren<T>(includeInactive);
}
template <typename T>
std::vector<T*> Component::GetComponents() const {
  return gameObject_->GetComponents<T>();
}
template <typename T>
T* Component::AddComponent() {
  return gameObject_->AddComponent<T>();
}

}  // namespace engine
