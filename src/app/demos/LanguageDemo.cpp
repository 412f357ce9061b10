/*
 * Builds a panel of localised texts and a language list in code, without a scene file. The texts
 * start empty and carry a key; the LocalizationManager, created and loaded before them, holds the
 * language they show. Picking an entry in the list loads that language through the same manager.
 */
#include "app/demos/LanguageDemo.h"

#include <string>

#include "platform/Engine.h"
#include "platform/render/Camera.h"
#include "platform/ui/UI.h"
#include "services/configuration/GameConfiguration.h"
#include "services/localisation/Languages.h"
#include "services/localisation/LocalizationManager.h"
#include "services/localisation/LocalizedText.h"

namespace {

using namespace engine;
using namespace engine::ui;

void AddLocalizedText(Transform& parent, const std::string& key, int size, Vector2 at, Vector2 box) {
  Text* text = CreateText(parent, key, "", size, theme::kText, at, box);
  text->gameObject().AddComponent<LocalizedText>()->key = key;
}

void Build(const std::string& language) {
  GameObject* cam = GameObject::Create("Main Camera");
  cam->SetTag("MainCamera");
  cam->transform().SetPosition({0, 0, -10});
  cam->AddComponent<Camera>();
  auto* manager = GameObject::Create("LocalizationManager")->AddComponent<LocalizationManager>();
  // An empty code stands for the stored language.
  if (language.empty()) manager->LoadStoredLanguage();
  else manager->LoadLocalizedText(language);

  Canvas* canvas = CreateCanvas("Canvas");
  Transform& root = canvas->transform();
  CreateImage(root, "Background", Color::Hex(0xFFF3DD), {0, 0}, {1080, 1920});
  auto* panel = CreatePanel(root, "Panel", {0, 80}, {960, 1300});
  Transform& p = panel->transform();
  AddLocalizedText(p, "settings", theme::kTitleSize, {0, 540}, {900, 120});
  const char* lines[] = {"play",  "levelCaption", "shop",
                         "weapons", "sound", "vibration", "noInternetConnection", "allLevelsComplete"};
  // Eight rows, 125 apart, run from 400 down to -475; with boxes 120 high, 5 units stay free
  // between them.
  float y = 400;
  for (const char* key : lines) {
    AddLocalizedText(p, key, theme::kBodySize, {0, y}, {880, 120});
    y -= 125;
  }
  auto* list = CreateDropdown(root, "Language", GameConfiguration::Current().languageLabels, {0, -720}, {520, 120});
  // A negative index, for a language not in the list, becomes entry 0. Setting it without notify
  // keeps this line from loading a language.
  list->SetValueWithoutNotify(std::max(0, languages::VariantIndex(languages::Stored())));
  // The entry number indexes kVariantOrder, so languageLabels must keep the same order and length.
  list->onValueChanged.AddListener([](int i) {
    if (LocalizationManager* m = LocalizationManager::Instance())
      m->LoadLocalizedText(languages::kVariantOrder[size_t(i)]);
  });
}

}  // namespace

void RegisterLanguageDemo() {
  SceneRegistry::Register("language-demo", [] {
    Build("");
    return true;
  });
  for (const char* code : languages::kVariantOrder) {
    // code is captured by value, because the loop variable is gone when the scene is built.
    SceneRegistry::Register(std::string("language-demo-") + code, [code] {
      Build(code);
      return true;
    });
  }
}
