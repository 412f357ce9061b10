#pragma once
// A template: a tree of objects with their components and fields, read from a
// JSON prefab (one root) or scene (several roots). Instantiate builds a fresh copy
// whose references point inside the copy; Awake and OnEnable run inside the call,
// after every field of the copy is set.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

namespace engine {

class ComponentType;

class Prefab {
 public:
  // Reads assets/<path>.json. Problems are logged (file, JSON path, reason) and
  // the result is null. Prefabs are cached by Resources::Load<Prefab>.
  static std::shared_ptr<const Prefab> Load(const std::string& path);
  // Reads a scene file: {"objects": [...]}.
  static std::shared_ptr<const Prefab> LoadScene(const std::string& path);

  const std::string& path() const { return path_; }
  size_t objectCount() const { return nodes_.size(); }
  size_t rootCount() const { return roots_.size(); }
  const std::string& rootName() const;
  // The objects of root `index` and its subtree.
  size_t rootObjectCount(size_t index) const;
  // Where root `index` lands in the list CreateRoot fills.
  size_t rootSlot(size_t index) const { return roots_[index]; }

  // The copy's root keeps the template's local placement under `parent`.
  GameObject* Instantiate(Transform* parent = nullptr) const;
  // The copy's root is put at this world position and rotation.
  GameObject* Instantiate(Transform* parent, const Vector3& position, const Quaternion& rotation) const;

  // --- building in steps (scene loading) ---
  // Creates the objects and components of root `index` and its subtree. With
  // `hold` the root starts inactive, so no hook runs until Release.
  void CreateRoot(size_t index, std::vector<GameObject*>& out, bool hold) const;
  // Sets every field once all roots exist, then activates held roots whose file says so.
  void Finish(const std::vector<GameObject*>& out, bool held) const;

 private:
  friend class PrefabBuilder;
  struct Node {
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    int parent = -1;
    uint32_t subtreeEnd = 0;  // one past the last node of this subtree
    Vector3 position{0.0f};
    Quaternion rotation{1.0f, 0.0f, 0.0f, 0.0f};
    Vector3 scale{1.0f};
    uint32_t firstComponent = 0;
    uint32_t componentCount = 0;
  };
  struct ComponentEntry {
    const ComponentType* type = nullptr;
    bool enabled = true;
    size_t base = 0;  // where the nodes of the file the fields came from begin
    std::vector<std::shared_ptr<const StoredField<Component>>> fields;
  };

  GameObject* Build(Transform* parent, const Vector3* position, const Quaternion* rotation) const;
  void CreateRange(size_t begin, size_t end, GameObject** out, Transform* parent, bool hold) const;
  void ApplyRange(size_t begin, size_t end, GameObject* const* out) const;

  std::string path_;
  bool complete_ = false;  // false while it is being read (templates may name each other)
  std::vector<Node> nodes_;
  std::vector<uint32_t> roots_;
  std::vector<ComponentEntry> components_;
  mutable std::vector<GameObject*> scratch_;
  mutable bool scratchBusy_ = false;
};

// In the manner of the engine's scripting API.
GameObject* Instantiate(const Prefab& original, Transform* parent = nullptr);
GameObject* Instantiate(const Prefab& original, Transform* parent, const Vector3& position, const Quaternion& rotation);
GameObject* Instantiate(const Prefab& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent = nullptr);
GameObject* Instantiate(const PrefabRef& original, Transform* parent = nullptr);
GameObject* Instantiate(const PrefabRef& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation);

// Copies a live object with its children. Registered components get copies of
// their bound fields; references into the copied tree point into the copy.
GameObject* Instantiate(const GameObject& original, Transform* parent = nullptr);
GameObject* Instantiate(const GameObject& original, Transform* parent, const Vector3& position,
                        const Quaternion& rotation);

}  // namespace engine
