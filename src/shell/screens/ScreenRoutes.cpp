/*
 * Finds registry screens by member pointer at the moment of the call, so callers keep no screen
 * pointers of their own. A missing registry and an unwired screen both come back as nullptr, which
 * the showing functions turn into a panel or a log line.
 */
#include "shell/screens/ScreenRoutes.h"

#include "foundation/NotYetInGame.h"
#include "shell/scenes/ShellEvents.h"

using namespace engine;

namespace routes {

BaseScreen* Screen(Ref<BaseScreen> ScreenManager::*screen) {
  ScreenManager* m = ScreenManager::Instance();
  return m ? (m->*screen).Get() : nullptr;
}

bool ShowOrComingSoon(Ref<BaseScreen> ScreenManager::*screen, const char* name) {
  if (BaseScreen* s = Screen(screen)) {
    s->Show();
    return true;
  }
  LogNotYetInGame(name);
  ShowComingSoon();
  return false;
}

void ShowComingSoon() {
  ScreenManager* m = ScreenManager::Instance();
  if (GameObject* panel = m ? m->comingSoon.Get() : nullptr) panel->SetActive(true);
  else LogNotYetInGame("ScreenManager.comingSoon");
}

void ShowNoInternet() {
  Log::Error("No Internet Connection!");
  ShellEvents::Of().showNoInternetConnection.Raise();
}

}  // namespace routes
