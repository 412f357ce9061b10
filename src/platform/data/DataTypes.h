#pragma once
// Field types that only make sense in data files: a template (another prefab
// file) and a path to an asset.
#include <memory>
#include <string>

namespace engine {

class Prefab;

// A prefab named by a field; copy it with Instantiate.
class PrefabRef {
 public:
  PrefabRef() = default;
  explicit PrefabRef(std::shared_ptr<const Prefab> prefab) : prefab_(std::move(prefab)) {}
  const Prefab* get() const { return prefab_.get(); }
  explicit operator bool() const { return prefab_ != nullptr; }
  const Prefab& operator*() const { return *prefab_; }
  const Prefab* operator->() const { return prefab_.get(); }
  bool operator==(const PrefabRef& other) const { return prefab_ == other.prefab_; }

 private:
  std::shared_ptr<const Prefab> prefab_;
};

// A file under the assets folder, relative to it ("art/knife.svg"); checked when read.
struct AssetPath {
  std::string path;
  bool empty() const { return path.empty(); }
  bool operator==(const AssetPath& other) const = default;
};

}  // namespace engine
