/*
 * Fills the text component on the same object with the translation of `key`, once at start and
 * again on each language change, until OnDestroy drops the subscription.
 */
#include "services/localisation/LocalizedText.h"

#include "foundation/ActionExecute.h"
#include "platform/ui/Text.h"
#include "services/localisation/LocalizationManager.h"

void LocalizedText::Start() {
  LocalizationManager* manager = LocalizationManager::Instance();
  if (!manager) {
    engine::Log::Error("Exception here");
    return;
  }
  SetTextValues();
  subscription_ = manager->onChangingLanguage.Subscribe([this] { SetTextValues(); }, this);
}

void LocalizedText::SetTextValues() {
  LocalizationManager* manager = LocalizationManager::Instance();
  engine::ui::Text* text = GetComponent<engine::ui::Text>();
  if (!manager || !text) return;
  text->text = manager->GetLocalizedValue(key);
  text->font = manager->GetFont();
  // Runs last because a handler may extend the text just assigned; the next refill overwrites that
  // addition, so the handler has to run again each time.
  ActionExecute::Execute(onLoadedLocalization);
}

void LocalizedText::OnDestroy() {
  if (LocalizationManager* manager = LocalizationManager::Instance(); manager && subscription_)
    manager->onChangingLanguage.Unsubscribe(subscription_);
}
