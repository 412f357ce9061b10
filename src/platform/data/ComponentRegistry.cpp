/*
 * Keeps the list of component types that data files can name, and looks them up by name or by C++
 * type. Register calls Add and then fills in the fields, after which Find hands out plain pointers
 * into the list. Such a pointer is valid until its type is replaced, unregistered or cleared.
 */
#include "platform/data/ComponentRegistry.h"

#include <algorithm>

namespace engine {

namespace {
// Built on first use. Holding the types by unique_ptr keeps their addresses fixed while the vector
// grows or shifts.
std::vector<std::unique_ptr<ComponentType>>& Types() {
  static std::vector<std::unique_ptr<ComponentType>> types;
  return types;
}
}  // namespace

const FieldBinding<Component>* ComponentType::FindField(std::string_view name) const {
  for (auto& f : fields_)
    if (f->name() == name) return f.get();
  return nullptr;
}

// The two flags were worked out in Register, from whether T declares its own Update or LateUpdate.
Component* ComponentType::AddTo(GameObject& object) const {
  return object.AddComponent(create_(), typeName_, hasUpdate_, hasLateUpdate_);
}

ComponentType& ComponentRegistry::Add(std::string name, std::type_index type, const char* typeName,
                                      std::unique_ptr<Component> (*create)(), void (*throwPointer)(),
                                      bool hasUpdate, bool hasLateUpdate) {
  auto& types = Types();
  ComponentType* existing = nullptr;
  for (auto& t : types)
    if (t->name_ == name && t->type_ == type) existing = t.get();
  // Register adds the fields again afterwards, so old ones left here would appear twice.
  if (existing) {
    // Same type again: refresh it in place, so loaded prefabs keep a valid type.
    existing->fields_.clear();
  } else {
    // Drops entries sharing either the name or the type, so each occurs at most once and both Find
    // overloads are unambiguous. This must come before `name` is moved from below.
    types.erase(std::remove_if(types.begin(), types.end(),
                               [&](auto& t) { return t->name_ == name || t->type_ == type; }),
                types.end());
    types.push_back(std::unique_ptr<ComponentType>(new ComponentType(std::move(name), type)));
    existing = types.back().get();
  }
  ComponentType& t = *existing;
  t.typeName_ = typeName;
  t.create_ = create;
  t.throwPointer_ = throwPointer;
  t.hasUpdate_ = hasUpdate;
  t.hasLateUpdate_ = hasLateUpdate;
  return t;
}

const ComponentType* ComponentRegistry::Find(std::string_view name) {
  for (auto& t : Types())
    if (t->name() == name) return t.get();
  return nullptr;
}

const ComponentType* ComponentRegistry::Find(std::type_index type) {
  for (auto& t : Types())
    if (t->type() == type) return t.get();
  return nullptr;
}

// Sorted, because the list itself is in order of registration.
std::vector<std::string> ComponentRegistry::Names() {
  std::vector<std::string> out;
  for (auto& t : Types()) out.push_back(t->name());
  std::sort(out.begin(), out.end());
  return out;
}

// An unknown name changes nothing.
void ComponentRegistry::Unregister(std::string_view name) {
  auto& types = Types();
  types.erase(std::remove_if(types.begin(), types.end(), [&](auto& t) { return t->name() == name; }), types.end());
}

void ComponentRegistry::Clear() { Types().clear(); }

}  // namespace engine
