/*
 * Writes the draw order to the 3D text every frame, and sets its font when the object is enabled
 * and again at each language change while it stays enabled.
 */
#include "services/localisation/LayerOrder.h"

#include "services/localisation/Languages.h"
#include "services/localisation/LocalizationManager.h"

engine::WorldText* LayerOrder::Mesh() {
  if (engine::WorldText* set = renderer.Get()) return set;
  return GetComponent<engine::WorldText>();
}

void LayerOrder::OnEnable() {
  if (_ignoreFont) return;
  if (LocalizationManager* manager = LocalizationManager::Instance())
    subscription_ = manager->onChangingLanguage.Subscribe([this] { UpdateFont(); }, this);
  // Run once directly, because a language change made while this object was disabled was not
  // heard.
  UpdateFont();
}

void LayerOrder::OnDisable() {
  // The manager may already be gone, and 0 means nothing was subscribed, as when the font is
  // ignored.
  if (LocalizationManager* manager = LocalizationManager::Instance(); manager && subscription_)
    manager->onChangingLanguage.Unsubscribe(subscription_);
  subscription_ = 0;
}

void LayerOrder::LateUpdate() {
  if (engine::WorldText* mesh = Mesh()) mesh->sortingOrder = order;
}

void LayerOrder::UpdateFont() {
  // Without a manager or a text there is nothing to follow: the mesh keeps its look.
  LocalizationManager* manager = LocalizationManager::Instance();
  engine::WorldText* mesh = Mesh();
  if (!manager || !mesh) return;
  mesh->font = manager->GetFont();
  if (_setOtherFontSizeForJapan)
    mesh->fontSize = languages::Stored() == languages::kJapanese ? _fontSizeJapan : _fontSizeOriginal;
}
