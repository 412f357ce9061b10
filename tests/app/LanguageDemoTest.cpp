// The language demo: choosing a language in its list changes every text on the panel at once.
#include <gtest/gtest.h>

#include "app/demos/LanguageDemo.h"
#include "fixtures/GameFixture.h"
#include "platform/ui/UI.h"
#include "services/localisation/LocalizedText.h"

using namespace engine;

namespace {

class LanguageDemoTest : public testing_support::GameTest {};

TEST_F(LanguageDemoTest, TheListSwitchesEveryTextOfThePanel) {
  RegisterLanguageDemo();
  ASSERT_TRUE(SceneRegistry::Load("language-demo-japanese"));
  Frames(2);
  // Collected once, before the switch, so the checks below prove that the same components change
  // in place without a reload.
  std::vector<LocalizedText*> texts = engine().FindObjectsOfType<LocalizedText>();
  ASSERT_GE(texts.size(), 9u);
  // Looks a text up by its key and returns what is on screen; a key that no component has gives
  // "(none)", which fails the comparison.
  auto shown = [&](const std::string& key) {
    for (LocalizedText* t : texts)
      if (t->key == key) return t->GetComponent<ui::Text>()->text;
    return std::string("(none)");
  };
  EXPECT_EQ(shown("play"), "プレイ");
  auto* list = engine().FindObjectOfType<ui::Dropdown>();
  ASSERT_NE(list, nullptr);
  list->SetValue(3);  // Русский
  EXPECT_EQ(shown("play"), "Играть");
  EXPECT_EQ(shown("settings"), "Настройки");
  // Covers the keys not named above: none may lack a translation, and each must have moved to the
  // font that Russian uses.
  for (LocalizedText* t : texts) {
    const ui::Text* text = t->GetComponent<ui::Text>();
    EXPECT_NE(text->text, "Localized text not found") << t->key;
    EXPECT_EQ(text->font, kLatinFont) << t->key;
  }
}

}  // namespace
