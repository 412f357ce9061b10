#include "shell/scenes/QuitOnEscapeOrBack.h"

#include "platform/storage/StoredSettings.h"

using namespace engine;

void QuitOnEscapeOrBack::Update() {
  if (!Engine::Current().input().GetKeyDown(Key::Escape)) return;
  // A phone may end the process right after the back key: nothing waits in memory.
  StoredSettings::Save();
  Application::Quit();
}
