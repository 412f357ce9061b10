#pragma once
// The rewarded-video services this game ships: both service shapes, played by the
// game's own full-screen video panel (Provided<VideoPanel>). A video opening sends
// the application to the background and brings it back, as a real one does.
// What the videos do is set per run (`--ads`, tests):
//   ready  a video is ready and plays to its end (the viewer may skip it)
//   none   nothing is ready: the placement never is, loading fails
//   fail   a video is ready, but showing it fails
//   skip   the video is shown and the viewer skips it before the end
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/Engine.h"
#include "platform/data/Fields.h"
#include "services/ads/VideoAdServices.h"
#include "services/ads/VideoPanel.h"

enum class AdsMode { ready, none, fail, skip };

// "ready", "none", "fail" or "skip"; nothing for anything else.
std::optional<AdsMode> AdsModeNamed(const std::string& name);

class LocalVideoAds : public engine::Component, public PlacementVideoService, public PreloadingVideoService {
 public:
  // The video's length, how long its end card stays, when a skipping viewer closes it,
  // and how long a preloaded video takes to load (real seconds).
  float videoSeconds = 5;
  float closesAfterEnd = 2;
  float skipAfter = 1;
  float loadSeconds = 0.5f;

  LocalVideoAds();
  ~LocalVideoAds() override;

  // The modes of this run, for both services or one.
  static void SetMode(AdsMode mode);
  static void SetPlacementMode(AdsMode mode);
  static void SetPreloadingMode(AdsMode mode);
  static AdsMode placementMode();
  static AdsMode preloadingMode();

  void Awake() override;
  void OnDestroy() override;

  // The placement service.
  bool isSupported() override { return true; }
  void Initialize(const std::string& gameId, bool testMode) override;
  bool IsReady(const std::string& placementId) override;
  void Show(const std::string& placementId, std::function<void(ShowResult)> result) override;
  // The preloading service.
  void Initialize(const std::string& appId) override;
  RewardBasedVideoAd* rewardBasedVideo() override;

  static void Describe(engine::Fields<LocalVideoAds>& f) {
    f.Field("videoSeconds", &LocalVideoAds::videoSeconds)
        .Field("closesAfterEnd", &LocalVideoAds::closesAfterEnd)
        .Field("skipAfter", &LocalVideoAds::skipAfter)
        .Field("loadSeconds", &LocalVideoAds::loadSeconds);
  }

 private:
  class SharedVideo;
  friend class SharedVideo;
  // Plays one video on the panel; false when none can be shown now.
  bool Play(AdsMode mode, std::function<void()> started, std::function<void()> rewarded,
            std::function<void(bool)> closed);
  void ComeBack();
  engine::Routine DeliverPlacementFailure();
  engine::Routine FinishLoading();
  engine::Routine FailPreloadedShow();

  std::unique_ptr<SharedVideo> _video;
  std::string _gameId, _appId;
  std::function<void(ShowResult)> _placementResult;
  int _comeBackService = 0;
};
