/*
 * Fills a 3D text once, at start, from the language table.
 */
#include "services/localisation/LocalizedMesh.h"

#include "foundation/ActionExecute.h"
#include "platform/render/WorldText.h"
#include "services/localisation/LocalizationManager.h"

void LocalizedMesh::Start() {
  LocalizationManager* manager = LocalizationManager::Instance();
  engine::WorldText* mesh = GetComponent<engine::WorldText>();
  if (!manager || !mesh) return;  // nothing to show: the mesh keeps its own text
  mesh->text = manager->GetLocalizedValue(key);
  if (!_ignoreFont) mesh->font = manager->GetFont();
  // Runs last, so the callback finds the final text and font; it is not run when the manager or
  // mesh is absent.
  ActionExecute::Execute(onLoadedLocalization);
}
