#pragma once
// The game's own rewarded "video": a full-screen panel over everything with a
// countdown to the reward and a close button, which skips the video before its
// end and closes the end card after it. It provides the video panel
// (Provided<VideoPanel>) that the local video services play through.
#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "platform/ui/UI.h"
#include "services/ads/VideoPanel.h"

class RewardedVideoScreen : public engine::Component, public VideoPanel {
 public:
  // Above every screen and popup.
  int sortingOrder = 900;

  void Awake() override;
  void OnDestroy() override;
  bool Play(VideoPlayback playback) override;
  bool playing() const override { return _playing; }

  // The close button, for the player and for tests that tap it.
  engine::ui::Button* closeButton() const { return _closeButton.Get(); }
  // Seconds left to the reward, as the countdown shows them.
  int secondsShown() const { return _secondsShown; }

  static void Describe(engine::Fields<RewardedVideoScreen>& f) {
    f.Field("sortingOrder", &RewardedVideoScreen::sortingOrder);
  }

 private:
  void Build();
  void OnClickClose();
  void ShowRemaining(float left);
  void ShowEndCard();
  void Close(bool watchedToEnd, bool fromRun);
  engine::Routine Run();

  VideoPlayback _playback;
  bool _playing = false;
  bool _ended = false;
  int _secondsShown = -1;
  engine::RoutineHandle _run;
  engine::Ref<engine::GameObject> _canvas;
  engine::Ref<engine::ui::Button> _closeButton;
  engine::Ref<engine::ui::Text> _closeLabel;
  engine::Ref<engine::ui::Image> _closeBody;
  engine::Ref<engine::ui::Text> _countdown;
  engine::Ref<engine::ui::Image> _countdownRing;
  engine::Ref<engine::ui::Image> _progress;
  engine::Ref<engine::ui::Text> _caption;
  engine::Ref<engine::ui::Image> _rewardCoin;
};
