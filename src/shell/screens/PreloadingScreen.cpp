/*
 * Builds the start-up view when the scene supplies none, keeps its loader turning and hands over
 * to the home screen. Awake subscribes to hideHome before Start launches the timed routine, so a
 * level that starts during the wait is remembered in levelStarted_. The timer and the offline
 * button both end in ShowHomeScreen, which checks that flag.
 */
#include "shell/screens/PreloadingScreen.h"

#include "gameplay/level/LevelEvents.h"
#include "shell/screens/ScreenManager.h"
#include "shell/screens/popups/PopupView.h"
#include "shell/screens/startup/CatLogo.h"
#include "shell/ui/UiText.h"

using namespace engine;
using namespace engine::ui;

void PreloadingScreen::Awake() {
  // A loader wired in the scene means the view exists already; building again would add a second
  // spinner and popup.
  if (!loader) BuildView();
  Ref<PreloadingScreen> self(this);
  LevelEvents::Of().hideHome.Subscribe([self] { if (PreloadingScreen* p = self.Get()) p->levelStarted_ = true; }, this);
}

void PreloadingScreen::BuildView() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  // The order is set only on a canvas created here; one that the scene supplies keeps its own.
  if (!GetComponent<Canvas>()) gameObject().AddComponent<Canvas>()->sortingOrder = kScreenOrder + 5;
  Transform& root = transform();
  CreateKitchenBackdrop(root);
  Image* spinner = CreatePicture(root, "Loader", "art/ui/loader.svg", {0, 0}, {220, 220});
  loader = &spinner->gameObject();

  // Offered when the network is away: go on offline.
  GameObject* popup = CreateElement(root, "NoInternetPopup", {0, 0}, {0, 0});
  popup->GetComponent<RectTransform>()->Stretch();
  PopupView view = BuildPopupView(*popup, kPanelOrder, false);
  FollowLanguage(view.message.Get(), "noInternetConnection", "No Internet Connection!");
  SetButtonLabel(view.ok.Get(), "continue", "Continue");
  Ref<PreloadingScreen> self(this);
  if (Button* b = view.ok.Get()) {
    b->onClick.AddListener([self] {
      if (PreloadingScreen* p = self.Get()) p->ContinueWithoutInternet();
    });
    continueButton = &b->gameObject();
  }
  noInternetPopup = popup;
  popup->SetActive(false);
}

void PreloadingScreen::Update() {
  if (GameObject* l = loader.Get()) l->transform().Rotate({0, 0, 2});
}

Routine PreloadingScreen::DeclareInternetAvailable() {
  co_await WaitForSeconds(kWait);
  isInternetAvailable = true;
  Log::Info("Internet connection available!");
  if (GameObject* p = noInternetPopup.Get()) p->SetActive(false);
  // A level started from the command line meanwhile keeps the field to itself.
  if (GameObject* c = cat.Get(); c && !levelStarted_) c->SetActive(true);
  ShowHomeScreen();
  Hide();
}

void PreloadingScreen::ContinueWithoutInternet() {
  if (GameObject* p = noInternetPopup.Get()) p->SetActive(false);
  if (GameObject* b = continueButton.Get()) b->SetActive(false);
  Hide();
  ShowHomeScreen();
}

void PreloadingScreen::ShowHomeScreen() {
  ScreenManager* screens = ScreenManager::Instance();
  // With no registry, or once a level has started, nothing is opened, yet both callers still hide
  // this screen.
  if (!screens || levelStarted_) return;
  if (BaseScreen* home = screens->homeScreen.Get()) home->Show();
}
