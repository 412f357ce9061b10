#pragma once
// The words a screen shows for a text key: the current language's once the
// languages are in the game (Provided<Texts>), its English words until then.
#include <string>

#include "platform/ui/Text.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/LocalizedText.h"
#include "services/localisation/Texts.h"

inline std::string UiText(const std::string& key, const std::string& english) {
  return Provided<Texts>::Find() ? Texts::Of(key) : english;
}

// Shows `key`'s words on `text` now and after every language change.
inline void FollowLanguage(engine::ui::Text* text, const std::string& key, const std::string& english) {
  if (!text) return;
  text->text = UiText(key, english);
  if (!LocalizationManager::Instance()) return;
  LocalizedText* localized = text->gameObject().GetComponent<LocalizedText>();
  if (!localized) localized = text->gameObject().AddComponent<LocalizedText>();
  localized->key = key;
  localized->SetTextValues();
}
