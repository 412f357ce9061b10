#include "platform/storage/StoredSettings.h"

#include <filesystem>

#include "platform/core/Engine.h"
#include "platform/storage/DataFolder.h"

namespace engine {

namespace {
// The store as a part of the engine: opened on first use, committed at quit
// and when the engine goes.
class StoredSettingsSystem final : public EngineSystem {
 public:
  explicit StoredSettingsSystem(std::shared_ptr<DataFolder> claim)
      : folder(std::move(claim)),
        store((std::filesystem::path(folder->folder()) / StoredSettings::kFileName).string(),
              folder->readOnly() ? SettingsStore::Access::ReadOnly : SettingsStore::Access::ReadWrite) {}
  void OnQuit() override { store.Save(); }
  // Declared first, so let go last: no other game takes the folder while the
  // last changes are being committed.
  std::shared_ptr<DataFolder> folder;
  SettingsStore store;
};
}  // namespace

SettingsStore& StoredSettings::Store() {
  Engine& engine = Engine::Current();
  if (auto* s = engine.GetSystem<StoredSettingsSystem>()) return s->store;
  return engine.AddSystem<StoredSettingsSystem>(DataFolder::Current()).store;
}

int StoredSettings::GetInt(std::string_view key, int defaultValue) { return Store().GetInt(key, defaultValue); }
std::string StoredSettings::GetString(std::string_view key, std::string_view defaultValue) {
  return Store().GetString(key, defaultValue);
}
void StoredSettings::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
void StoredSettings::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
bool StoredSettings::HasKey(std::string_view key) { return Store().HasKey(key); }
void StoredSettings::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void StoredSettings::DeleteAll() { Store().DeleteAll(); }
void StoredSettings::Save() { Store().Save(); }

}  // namespace engine
