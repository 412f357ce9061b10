#pragma once
// Rewarded videos for the screens: whether one is ready, and one video shown on
// request that answers true only when it was watched to the end. Kind 1 always
// uses the placement service; kind 0 prefers a preloaded video and falls back to
// the placement service. Each answer is given exactly once, on the main thread.
#include <functional>
#include <string>

#include "foundation/Singelton.h"
#include "platform/data/Fields.h"
#include "services/ads/VideoAdServices.h"

class AdManager : public Singelton<AdManager> {
 public:
  static constexpr const char* kPlacementName = "rewardedVideo";

  // The advertising accounts (configuration).
  std::string placementGameId;
  std::string preloadingAppId;
  std::string rewardedAdUnitId;

  void Start() override;
  void OnEnable() override;

  bool IsRewardedReady();
  void ShowRewardedAd(int kind, std::function<void(bool)> onComplete);

  // The preloading service's shared video; none until the component has started.
  RewardBasedVideoAd* rewardBasedVideo() const;
  // True while a video is on screen and its answer is still to come.
  bool showing() const { return _showing != Service::None; }

  // Whether leaving the application opens the pause screen. A video leaves and comes
  // back to the game: the flag is down while one is on screen and up again with its answer.
  static bool showPauseScreen();
  static void SetShowPauseScreen(bool value);

  static void Describe(engine::Fields<AdManager>& f) {
    f.Field("placementGameId", &AdManager::placementGameId)
        .Field("preloadingAppId", &AdManager::preloadingAppId)
        .Field("rewardedAdUnitId", &AdManager::rewardedAdUnitId);
  }

 private:
  static PlacementVideoService& Placement();
  void Preload();
  void LoadVideo();
  void AttachHandlers(RewardBasedVideoAd& video);
  enum class Service { None, Placement, Preloading };
  void BeginShowing(Service service, std::function<void(bool)> onComplete);
  void Answer(bool watched);
  void HandleShowResult(ShowResult result);

  std::function<void(bool)> _onAdsShowingComplete;
  bool _adGoogleComplete = false;
  Service _showing = Service::None;
  bool _started = false;
  const RewardBasedVideoAd* _handlersOn = nullptr;
};
