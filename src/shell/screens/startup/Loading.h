#pragma once
// The "Loading" scene: opens the account services, creates the player record,
// fades the logo in, waits for the previous sign-in to be restored (or not), then
// loads "Main" with the progress shown as a bar and as a raw fraction.
#include <memory>
#include <string>
#include <vector>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/data/SceneManager.h"
#include "platform/ui/UI.h"

class Loading : public engine::Component {
 public:
  static constexpr const char* kMainScene = "Main";

  engine::Ref<engine::ui::Text> _loadingText;
  engine::Ref<engine::ui::Slider> _slider;
  engine::Ref<engine::ui::Image> _logoImage;
  engine::Ref<engine::GameObject> _cristmasLogo, _valentineLogo, _defaultLogo;

  void Awake() override;
  void Start() override;

  // The logo's alpha as last applied.
  float logoAlpha() const { return alpha_; }
  // Whether the account layer has answered and "Main" is loading.
  bool loadingMain() const { return mainLoad_ != nullptr; }

  // The progress as the loading text shows it: the raw fraction ("0", "0.5", "1").
  static std::string ProgressText(float progress);

  static void Describe(engine::Fields<Loading>& f) {
    f.Field("_loadingText", &Loading::_loadingText)
        .Field("_slider", &Loading::_slider)
        .Field("_logoImage", &Loading::_logoImage)
        .Field("_cristmasLogo", &Loading::_cristmasLogo)
        .Field("_valentineLogo", &Loading::_valentineLogo)
        .Field("_defaultLogo", &Loading::_defaultLogo);
  }

 private:
  void BuildView();
  void ApplySeasonalLogo();
  void ApplyLogoAlpha(float alpha);
  void OnReconnectAnswered(bool signedIn);
  engine::Routine LoadingSequence();
  engine::Routine LoadMainScene();
  struct Faded {
    engine::Ref<engine::ui::Graphic> graphic;
    float alpha, outlineAlpha;
  };
  std::vector<Faded> faded_;
  float alpha_ = 0;
  std::shared_ptr<engine::AsyncOperation> mainLoad_;
};
