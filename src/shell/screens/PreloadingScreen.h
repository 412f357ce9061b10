#pragma once
// The first screen of the main scene: a spinner over the kitchen, until the
// home screen comes 0.5 s after it starts. A level that starts before then (from
// the command line) has asked for the home screen to stay hidden, and it does.
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "shell/screens/BaseScreen.h"

class PreloadingScreen : public SingleInstance<PreloadingScreen, Second::Replaces, Survives::No, BaseScreen> {
 public:
  static PreloadingScreen* Instance() { return Find(); }
  static constexpr float kWait = 0.5f;

  engine::Ref<engine::GameObject> loader, noInternetPopup, continueButton, cat;
  bool isInternetAvailable = false;

  // Bound to continueButton.
  void ContinueWithoutInternet();

  void Awake() override;
  void Start() override { StartRoutine(DeclareInternetAvailable()); }
  void Update() override;

  static void Describe(engine::Fields<PreloadingScreen>& f) {
    f.Field("loader", &PreloadingScreen::loader)
        .Field("noInternetPopup", &PreloadingScreen::noInternetPopup)
        .Field("continueButton", &PreloadingScreen::continueButton)
        .Field("cat", &PreloadingScreen::cat);
  }

 private:
  void BuildView();
  void ShowHomeScreen();
  engine::Routine DeclareInternetAvailable();
  bool levelStarted_ = false;
};
