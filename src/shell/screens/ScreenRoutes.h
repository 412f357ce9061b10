#pragma once
// How the menu screens reach the registry's other screens and panels. A screen
// that other work adds to the game shows the registry's "coming soon" panel
// (and a debug line) until it is wired in the scene, so a button never does
// nothing.
#include "shell/screens/ScreenManager.h"

namespace routes {

// Shows `screen` of the registry; true when it is there. Otherwise logs
// "<name> skipped: not in the game yet" and opens the coming-soon panel.
bool ShowOrComingSoon(engine::Ref<BaseScreen> ScreenManager::*screen, const char* name);
void ShowComingSoon();
// The no-connection popup, with the error line "No Internet Connection!".
void ShowNoInternet();
// The registry's screen, or nullptr when it is not in the scene.
BaseScreen* Screen(engine::Ref<BaseScreen> ScreenManager::*screen);

}  // namespace routes
