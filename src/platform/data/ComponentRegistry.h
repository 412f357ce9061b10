#pragma once
// The component types data files may name, with their field bindings. Types are
// registered from an explicit list at start-up (src/app/Registration.cpp), never
// by static objects: the linker drops those from static libraries.
//   ComponentRegistry::Register<Knife>("Knife");          // fields from Knife::Describe
//   ComponentRegistry::Register<Fork>("Fork").Field("speed", &Fork::speed);
#include <memory>
#include <string>
#include <string_view>
#include <typeindex>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/data/Fields.h"

namespace engine {

class ComponentType {
 public:
  const std::string& name() const { return name_; }
  std::type_index type() const { return type_; }
  const FieldList<Component>& fields() const { return fields_; }
  const FieldBinding<Component>* FindField(std::string_view name) const;
  // Adds a new component of this type to `object` (its hooks follow the engine's rules).
  Component* AddTo(GameObject& object) const;
  // Whether components of this type are a B (B itself or one of its public bases).
  template <typename B>
  bool Is() const {
    // A thrown T* is caught as B* exactly when T derives from B: no instance needed.
    try {
      throwPointer_();
    } catch (B*) {
      return true;
    } catch (...) {
    }
    return false;
  }

 private:
  friend class ComponentRegistry;
  ComponentType(std::string name, std::type_index type) : name_(std::move(name)), type_(type) {}
  std::string name_;
  std::type_index type_;
  const char* typeName_ = "Component";
  std::unique_ptr<Component> (*create_)() = nullptr;
  void (*throwPointer_)() = nullptr;
  bool hasUpdate_ = false;
  bool hasLateUpdate_ = false;
  FieldList<Component> fields_;
};

class ComponentRegistry {
 public:
  // Registers (or replaces) `name`. Fields come from T::Describe when it has one;
  // more can be added on the returned builder.
  template <typename T>
  static Fields<T> Register(std::string name);

  static const ComponentType* Find(std::string_view name);
  static const ComponentType* Find(std::type_index type);
  template <typename T>
  static const ComponentType* Find() {
    return Find(std::type_index(typeid(T)));
  }
  static std::vector<std::string> Names();
  static void Unregister(std::string_view name);
  static void Clear();

 private:
  static ComponentType& Add(std::string name, std::type_index type, const char* typeName,
                            std::unique_ptr<Component> (*create)(), void (*throwPointer)(), bool hasUpdate,
                            bool hasLateUpdate);
};

template <typename T>
Fields<T> ComponentRegistry::Register(std::string name) {
  static_assert(std::is_base_of_v<Component, T>, "components derive from Component");
  static_assert(!std::is_same_v<T, Transform>, "every object has its Transform already");
  constexpr bool hasUpdate = !std::is_same_v<decltype(&T::Update), void (Component::*)()>;
  constexpr bool hasLateUpdate = !std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>;
  ComponentType& type = Add(std::move(name), std::type_index(typeid(T)), TypeNameOf<T>(),
                            [] { return std::unique_ptr<Component>(new T()); },
                            [] { throw static_cast<T*>(nullptr); }, hasUpdate, hasLateUpdate);
  Fields<T> fields(type.fields_);
  if constexpr (Describable<T>) T::Describe(fields);
  return fields;
}

template <typename T>
bool ComponentTypeIs(const ComponentType& type) {
  return type.template Is<T>();
}

}  // namespace engine
