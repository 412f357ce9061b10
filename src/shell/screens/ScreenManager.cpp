/*
 * Lends the registry to the level as its LevelScreens and ties it to the shell's and the level's
 * events. Awake connects the events, then settles whether the challenge screen replaces the home
 * screen; the weapon data waits for Start.
 */
#include "shell/screens/ScreenManager.h"

#include "gameplay/level/LevelEvents.h"
#include "shell/scenes/ShellEvents.h"
#include "shell/screens/WeaponsScreen.h"

using namespace engine;

void ScreenManager::Awake() {
  Provided<LevelScreens>::Provide(*this, this);
  Ref<ScreenManager> self(this);
  ShellEvents::Of().showNoInternetConnection.Subscribe(
      [self] {
        if (ScreenManager* m = self.Get()) {
          if (GameObject* popup = m->noInternetConnectionPopup.Get()) popup->SetActive(true);
        }
      },
      this);
  LevelEvents::Of().hideScreensOnBackToMenu.Subscribe(
      [self] {
        if (ScreenManager* m = self.Get()) m->HideScreensOnBackToMenu();
      },
      this);
  if (SHOW_CHALLANGE) {
    if (BaseScreen* home = homeScreen.Get()) home->Hide();
    if (BaseScreen* challenge = challangeScreen.Get()) challenge->Show();
    // The flag is static and so outlives the scene; left set, it would open the challenge screen
    // on the next load too.
    SHOW_CHALLANGE = false;
  }
}

void ScreenManager::Start() {
  if (auto* weapons = dynamic_cast<WeaponsScreen*>(weaponsScreen.Get())) weapons->LoadWeaponsData();
}

void ScreenManager::HideScreensOnBackToMenu() {
  for (Ref<BaseScreen>* screen : {&continueScreen, &bossDefeatedScreen, &gameScreen, &gameOverScreen}) {
    if (BaseScreen* s = screen->Get()) s->Hide();
  }
}
