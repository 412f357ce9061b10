#include "services/localisation/LocalizedMesh.h"

#include "foundation/ActionExecute.h"
#include "platform/render/WorldText.h"
#include "services/localisation/LocalizationManager.h"

void LocalizedMesh::Start() {
  LocalizationManager* manager = LocalizationManager::Instance();
  engine::WorldText* mesh = GetComponent<engine::WorldText>();
  if (manager && mesh) {
    mesh->text = manager->GetLocalizedValue(key);
    if (!_ignoreFont) mesh->font = manager->GetFont();
  }
  ActionExecute::Execute(onLoadedLocalization);
}
