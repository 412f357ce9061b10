#pragma once
// The two outside rewarded-video services, in their own shapes:
// - the placement service: asked whether a named placement is ready and to show it,
//   answering with finished, skipped or failed;
// - the preloading service: one shared rewarded-video object that loads a video for
//   an ad unit before it can show one, and tells what happens through notifications.
// Their defaults (nothing provided) are never ready.
#include <functional>
#include <string>

#include "foundation/Event.h"
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

enum class ShowResult { Finished, Skipped, Failed };

class PlacementVideoService {
 public:
  virtual ~PlacementVideoService() = default;
  virtual bool isSupported() { return false; }
  virtual void Initialize(const std::string& /*gameId*/, bool /*testMode*/) {}
  virtual bool IsReady(const std::string& /*placementId*/) { return false; }
  virtual void Show(const std::string& /*placementId*/, std::function<void(ShowResult)> result) {
    LogNotYetInGame("PlacementVideoService.Show");
    if (result) result(ShowResult::Failed);
  }

  static PlacementVideoService& Default() {
    static PlacementVideoService none;
    return none;
  }
};

struct AdRequest {};

// The preloading service's shared video. Notifications come on the main thread.
class RewardBasedVideoAd {
 public:
  virtual ~RewardBasedVideoAd() = default;
  virtual void LoadAd(const AdRequest& request, const std::string& adUnitId) = 0;
  virtual bool IsLoaded() const = 0;
  virtual void Show() = 0;

  Event<> OnAdLoaded{"RewardBasedVideoAd.OnAdLoaded"};
  Event<std::string> OnAdFailedToLoad{"RewardBasedVideoAd.OnAdFailedToLoad"};
  Event<> OnAdOpening{"RewardBasedVideoAd.OnAdOpening"};
  Event<> OnAdStarted{"RewardBasedVideoAd.OnAdStarted"};
  Event<> OnAdRewarded{"RewardBasedVideoAd.OnAdRewarded"};
  Event<> OnAdClosed{"RewardBasedVideoAd.OnAdClosed"};
  Event<> OnAdLeavingApplication{"RewardBasedVideoAd.OnAdLeavingApplication"};
};

class PreloadingVideoService {
 public:
  virtual ~PreloadingVideoService() = default;
  virtual void Initialize(const std::string& /*appId*/) {}
  // The one shared rewarded-video object; none when the service is missing.
  virtual RewardBasedVideoAd* rewardBasedVideo() { return nullptr; }

  static PreloadingVideoService& Default() {
    static PreloadingVideoService none;
    return none;
  }
};
