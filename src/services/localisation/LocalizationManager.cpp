/*
 * Loads a language file into the key-to-text table, stores its name as the chosen language and
 * then tells the subscribers. Texts are looked up in the table, while the font is chosen from the
 * stored code, so both have to be in place before the event is raised.
 */
#include "services/localisation/LocalizationManager.h"

#include "platform/data/AssetFiles.h"
#include "platform/data/ReadContext.h"
#include "platform/data/Resources.h"
#include "platform/storage/StoredSettings.h"
#include "services/DeviceKeys.h"
#include "services/localisation/Languages.h"
#include "services/localisation/LocalizationData.h"

using engine::Log;
using engine::StoredSettings;

void LocalizationManager::Awake() {
  Provided<Texts>::Provide(*this, this);
  if (_loadStoredLanguage) LoadStoredLanguage();
}

void LocalizationManager::LoadLocalizedText(const std::string& fileName) {
  // Emptied first, because Fill only adds keys and would otherwise keep texts of the previous
  // language.
  localizedText = {};
  const std::string path = "Files/" + fileName;
  if (!engine::AssetFiles::Exists(path + ".json")) {
    Log::Error("Cannot find file!");
  } else {
    // Reached only when the file exists, so a missing file leaves the stored choice alone.
    StoredSettings::SetString(keys::kLanguage, fileName);
    // The comparison with the default ends the recursion: broken English is not tried again. The
    // inner call stores "eng" and raises the event itself, so returning avoids raising it twice.
    if (!Fill(path) && fileName != languages::kDefault) {
      Log::Error("The language '" + fileName + "' cannot be read: going on in English");
      LoadLocalizedText(languages::kDefault);
      return;
    }
  }
  // Also set when the file was missing, so ready means that a load has finished, not that the
  // table has texts.
  isReady = true;
  if (onChangingLanguage.HasSubscribers()) onChangingLanguage.Raise();
}

bool LocalizationManager::Fill(const std::string& path) {
  // The loader logs what is wrong with the file, with its place in it.
  std::shared_ptr<const LocalizationData> data = engine::Resources::Load<LocalizationData>(path);
  if (!data) return false;
  engine::ReadContext context(path + ".json");
  for (size_t i = 0; i < data->items.size(); ++i) {
    const LocalizationaItem& item = data->items[i];
    // The emplace call does not overwrite: a second "levelText" is refused, and the scopes below
    // add its place in the list to the report.
    if (!localizedText.emplace(item.key, item.value).second) {
      engine::ReadContext::Scope items(context, "items");
      engine::ReadContext::Scope entry(context, i);
      context.Fail("key", "the key '" + item.key + "' is given again; its first text stays");
    }
  }
  context.LogErrors();
  return true;
}

std::string LocalizationManager::LoadStoredLanguage() {
  std::string language = languages::Stored();
  if (!StoredSettings::HasKey(keys::kLanguage)) {
    language = languages::kDefault;
    StoredSettings::SetString(keys::kLanguage, language);
  }
  LoadLocalizedText(language);
  return language;
}

std::string LocalizationManager::GetLocalizedValue(const std::string& key) {
  auto it = localizedText.find(key);
  // An unknown key yields the fixed message, so the gap shows on screen.
  return it == localizedText.end() ? missingTextString : it->second;
}

const std::string& LocalizationManager::GetFont() const {
  return languages::UsesCjkFont(languages::Stored()) ? _chinesFont : _engFont;
}
