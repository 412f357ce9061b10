/*
 * Runs the start-up as a chain of steps. Awake makes sure there is a view, and Start launches a
 * coroutine that fades the logo in and then asks the account layer to restore the sign-in. Its
 * answer, yes or no, starts the main scene's load, and a second coroutine copies that load's
 * progress to the bar and text each frame. mainLoad_ links the last two steps and also marks that
 * the answer has been taken.
 */
#include "shell/screens/startup/Loading.h"

#include <cstdio>

#include "foundation/Seasons.h"
#include "online/account/AccountSession.h"
#include "shell/player/Player.h"
#include "shell/screens/startup/CatLogo.h"

using namespace engine;
using namespace engine::ui;

void Loading::Awake() {
  // A slider assigned beforehand means the view already exists, so nothing is built.
  if (!_slider) BuildView();
}

void Loading::BuildView() {
  if (!GetComponent<RectTransform>()) gameObject().AddComponent<RectTransform>();
  if (!GetComponent<Canvas>()) gameObject().AddComponent<Canvas>();
  Transform& root = transform();
  // Behind whatever the scene placed on this canvas already (the version label).
  CreateKitchenBackdrop(root);

  // The logo: a plate with the cat's face, the game's name under it; the whole group fades in.
  Image* plate = CreateImage(root, "Logo", Color::Hex(0xFFFFFF), {0, 330}, {620, 620});
  // Half of the 620 side, which turns the square into a circle; the rim does the same with 270 of
  // 540.
  plate->cornerRadius = 310;
  plate->outlineWidth = theme::kOutlineWidth;
  plate->raycastTarget = false;
  Image* rim = CreateImage(plate->transform(), "Rim", Color::Clear(), {0, 0}, {540, 540});
  rim->cornerRadius = 270;
  rim->outlineWidth = 10;
  rim->outlineColor = Color::Hex(0xD8D2C8);
  rim->raycastTarget = false;
  _logoImage = plate;
  // All three faces share one place on the plate; ApplySeasonalLogo leaves just one of them
  // active.
  _defaultLogo = CreateCatFace(plate->transform(), "DefaultLogo", LogoCostume::None, {0, -10}, 1.45f);
  _cristmasLogo = CreateCatFace(plate->transform(), "CristmasLogo", LogoCostume::SantaHat, {0, -10}, 1.45f);
  _valentineLogo = CreateCatFace(plate->transform(), "ValentineLogo", LogoCostume::HeartBow, {0, -10}, 1.45f);
  CreateGameTitle(plate->transform(), {0, -420});

  Slider* slider = CreateSlider(root, "Progress", {0, -520}, {760, 64}, theme::kPrimary, false);
  // The bar only displays progress, so the player must not be able to drag it.
  slider->interactable = false;
  _slider = slider;
  Text* text = CreateText(root, "LoadingText", "0", 52, theme::kText, {0, -610}, {600, 80});
  text->bold = true;
  _loadingText = text;
}

void Loading::Start() {
  StartRoutine(LoadingSequence());
  ApplySeasonalLogo();
}

void Loading::ApplySeasonalLogo() {
  bool christmas = Seasons::IsCristmassDays();
  // Christmas wins if both seasons apply, so two costumes never show together.
  bool valentine = !christmas && Seasons::IsValentineDays();
  if (GameObject* o = _cristmasLogo.Get()) o->SetActive(christmas);
  if (GameObject* o = _valentineLogo.Get()) o->SetActive(valentine);
  if (GameObject* o = _defaultLogo.Get()) o->SetActive(!christmas && !valentine);
}

void Loading::ApplyLogoAlpha(float alpha) {
  alpha_ = alpha;
  Image* logo = _logoImage.Get();
  if (!logo) return;
  // The original alphas are recorded once, before the first change. Read again after the fade's
  // opening call with 0, they would all be 0 and the logo would stay invisible.
  if (faded_.empty()) {
    // Everything drawn on the logo fades with it, each from its own colours.
    for (Graphic* g : logo->gameObject().GetComponentsInChildren<Graphic>(true)) {
      Faded f{Ref<Graphic>(g), g->color.a, 0};
      // Images and texts each carry their own outline colour, hence the two casts; other graphics
      // have no outline to fade.
      if (auto* i = dynamic_cast<Image*>(g)) f.outlineAlpha = i->outlineColor.a;
      if (auto* t = dynamic_cast<Text*>(g)) f.outlineAlpha = t->outlineColor.a;
      faded_.push_back(f);
    }
  }
  // The fade's last step overshoots 1, and the clamp keeps each graphic from exceeding its
  // original alpha.
  float k = std::min(alpha, 1.0f);
  for (Faded& f : faded_) {
    Graphic* g = f.graphic.Get();
    if (!g) continue;
    g->color.a = f.alpha * k;
    if (auto* i = dynamic_cast<Image*>(g)) i->outlineColor.a = f.outlineAlpha * k;
    if (auto* t = dynamic_cast<Text*>(g)) t->outlineColor.a = f.outlineAlpha * k;
  }
  // The logo image itself: white with the fade's alpha.
  logo->color = Color(1, 1, 1, alpha);
}

Routine Loading::LoadingSequence() {
  Provided<AccountSession>::Get().Initialize();
  (void)TBM::Player::Instance();
  if (Slider* s = _slider.Get()) s->SetValue(0);
  float alpha = 0;
  ApplyLogoAlpha(alpha);
  // One step of 0.03 per frame: 33 steps reach about 0.99 and the 34th about 1.02, so the fade's
  // length depends on the frame rate.
  while (alpha < 1) {
    alpha += 0.03f;
    ApplyLogoAlpha(alpha);
    co_await WaitForEndOfFrame();
  }
  // The answer may come later, so the callback holds a Ref and does nothing if it has become
  // empty.
  Ref<Loading> self(this);
  Provided<AccountSession>::Get().OnTryReconectAuthentificate([self](bool signedIn) {
    if (Loading* l = self.Get()) l->OnReconnectAnswered(signedIn);
  });
}

void Loading::OnReconnectAnswered(bool signedIn) {
  if (mainLoad_) return;  // the answer counts once
  if (signedIn) Log::Debug("Loading: the previous sign-in was restored");
  mainLoad_ = SceneManager::LoadSceneAsync(kMainScene);
  // Two failures are told apart: no operation at all here, and below an operation that completes
  // without success.
  if (!mainLoad_) {
    Application::Fail(Format("the scene '{0}' could not be loaded", kMainScene));
    return;
  }
  mainLoad_->OnCompleted([](AsyncOperation& op) {
    if (!op.succeeded()) Application::Fail(Format("the scene '{0}' could not be built", op.sceneName()));
  });
  StartRoutine(LoadMainScene());
}

Routine Loading::LoadMainScene() {
  // This copy shares ownership, so the operation stays alive for as long as the loop polls it.
  std::shared_ptr<AsyncOperation> load = mainLoad_;
  while (!load->isDone()) {
    if (Slider* s = _slider.Get()) s->SetValue(load->progress());
    if (Text* t = _loadingText.Get()) t->text = ProgressText(load->progress());
    co_await WaitForEndOfFrame();
  }
}

std::string Loading::ProgressText(float progress) {
  char buf[32];
  // Seven significant digits hide the noise of widening a float: 0.1f prints as "0.1", and %g
  // drops trailing zeros, so 1 prints as "1".
  std::snprintf(buf, sizeof buf, "%.7g", double(progress));
  return buf;
}
