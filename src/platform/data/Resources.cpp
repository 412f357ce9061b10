/*
 * Keeps loaded values in a map owned by the current engine, keyed by path and type. Load asks
 * Cached first and passes what it read to Keep; with no current engine nothing is kept, and each
 * Load reads again.
 */
#include "platform/data/Resources.h"

#include <map>

#include "platform/core/Engine.h"
#include "platform/data/Prefab.h"

namespace engine {

namespace {
// One cache per engine: a test's engine starts with nothing loaded.
class ResourceCache final : public EngineSystem {
 public:
  std::map<std::pair<std::string, std::type_index>, std::shared_ptr<const void>> entries;
};

ResourceCache* Cache(bool create) {
  if (!Engine::HasCurrent()) return nullptr;
  Engine& engine = Engine::Current();
  if (auto* c = engine.GetSystem<ResourceCache>()) return c;
  return create ? &engine.AddSystem<ResourceCache>() : nullptr;
}
}  // namespace

// True means an entry exists, not that it holds a value: a failed load is kept as null, so the
// file is not read again until UnloadAll.
bool Resources::Cached(const std::string& path, std::type_index type, std::shared_ptr<const void>& out) {
  ResourceCache* cache = Cache(false);
  if (!cache) return false;
  auto it = cache->entries.find({path, type});
  if (it == cache->entries.end()) return false;
  out = it->second;
  return true;
}

void Resources::Keep(const std::string& path, std::type_index type, std::shared_ptr<const void> value) {
  if (ResourceCache* cache = Cache(true)) cache->entries[{path, type}] = std::move(value);
}

void Resources::UnloadAll() {
  // Only the cache's own shares are dropped; a caller still holding a pointer keeps its resource
  // alive.
  if (ResourceCache* cache = Cache(false)) cache->entries.clear();
}

template <>
std::shared_ptr<const Prefab> Resources::Load<Prefab>(const std::string& path) {
  std::shared_ptr<const void> cached;
  if (Cached(path, std::type_index(typeid(Prefab)), cached)) return std::static_pointer_cast<const Prefab>(cached);
  std::shared_ptr<const Prefab> prefab = Prefab::Load(path);
  Keep(path, std::type_index(typeid(Prefab)), prefab);
  return prefab;
}

}  // namespace engine
