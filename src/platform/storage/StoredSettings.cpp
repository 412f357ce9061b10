#include "platform/storage/StoredSettings.h"

#include <filesystem>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"

namespace engine {

namespace {
// The store as a part of the engine: opened on first use, committed at quit
// and when the engine goes.
class StoredSettingsSystem final : public EngineSystem {
 public:
  explicit StoredSettingsSystem(std::string file) : store(std::move(file)) {}
  void OnQuit() override { store.Save(); }
  SettingsStore store;
};
}  // namespace

SettingsStore& StoredSettings::Store() {
  Engine& engine = Engine::Current();
  if (auto* s = engine.GetSystem<StoredSettingsSystem>()) return s->store;
  std::string file = (std::filesystem::path(Application::persistentDataPath()) / kFileName).string();
  return engine.AddSystem<StoredSettingsSystem>(file).store;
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
