#pragma once
// The language table: every text on screen is looked up here by key. One
// manager lives for the whole run; a copy in a scene loaded later removes
// itself. It provides the game's Texts.
#include <map>
#include <string>

#include "foundation/Event.h"
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/render/Fonts.h"
#include "services/localisation/Texts.h"

class LocalizationManager : public SingleInstance<LocalizationManager, Second::DestroysItself, Survives::Yes>,
                            public Texts {
 public:
  // The registered manager, or nullptr.
  static LocalizationManager* Instance() { return Find(); }

  std::map<std::string, std::string> localizedText;
  bool isReady = false;
  const std::string missingTextString = "Localized text not found";
  // Told after every load: the live texts refresh themselves.
  Event<> onChangingLanguage{"LocalizationManager.onChangingLanguage"};
  std::string _chinesFont = engine::kCjkFont;
  std::string _engFont = engine::kLatinFont;
  // Scenes without a home screen (which loads the language) let the manager load it when it wakes.
  bool _loadStoredLanguage = false;

  // Replaces the table with the language file "Files/" + fileName and stores the language.
  // A missing file leaves the table empty; a broken one is reported and English is loaded instead.
  void LoadLocalizedText(const std::string& fileName);
  // Loads the stored language, storing "eng" first when none was chosen; returns it.
  std::string LoadStoredLanguage();
  std::string GetLocalizedValue(const std::string& key) override;
  // The font of the stored language.
  const std::string& GetFont() const;
  bool GetIsReady() const { return isReady; }

  void Awake() override;

  static void Describe(engine::Fields<LocalizationManager>& f) {
    f.Field("_chinesFont", &LocalizationManager::_chinesFont)
        .Field("_engFont", &LocalizationManager::_engFont)
        .Field("_loadStoredLanguage", &LocalizationManager::_loadStoredLanguage);
  }

 private:
  // False when the file exists but cannot be read as a language file.
  bool Fill(const std::string& path);
};
