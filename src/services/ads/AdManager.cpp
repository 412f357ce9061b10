/*
 * Takes a screen's request for a rewarded video, picks one of two services to show it and turns
 * their different replies into one bool. Start initialises both services and begins preloading;
 * ShowRewardedAd then records the pending callback through BeginShowing and starts the video. The
 * preloading service reports through events, the placement service through a single ShowResult,
 * and both paths end in Answer, which clears the pending state and calls back. The _showing field
 * tells which service owes the answer, so at most one request is pending at a time.
 */
#include "services/ads/AdManager.h"

#include "foundation/ActionExecute.h"
#include "services/analytics/Analytics.h"

namespace {
struct PauseScreenFlag {
  bool show = true;
};
// The flag belongs to the current engine's instances instead of being a plain static, so it needs
// a current engine.
PauseScreenFlag& Flag() {
  return engine::Engine::Current().instances().Own<PauseScreenFlag>([] { return std::make_unique<PauseScreenFlag>(); });
}
}  // namespace

// With no engine running the answer is true, and Flag is not touched.
bool AdManager::showPauseScreen() { return !engine::Engine::HasCurrent() || Flag().show; }
void AdManager::SetShowPauseScreen(bool value) { Flag().show = value; }

PlacementVideoService& AdManager::Placement() { return Provided<PlacementVideoService>::Get(); }

// Null before Start, and also afterwards if the provided service has no video, so each caller
// checks it.
RewardBasedVideoAd* AdManager::rewardBasedVideo() const {
  return _started ? Provided<PreloadingVideoService>::Get().rewardBasedVideo() : nullptr;
}

void AdManager::Start() {
  PlacementVideoService& placement = Placement();
  if (placement.isSupported()) placement.Initialize(placementGameId, false);
  Provided<PreloadingVideoService>::Get().Initialize(preloadingAppId);
  // Must come after Initialize and before Preload: until it is set, rewardBasedVideo returns null
  // and Preload would do nothing.
  _started = true;
  Preload();
}

// Enabling again retries a load that failed earlier. Before Start there is no video yet and the
// call has no effect.
void AdManager::OnEnable() { Preload(); }

void AdManager::Preload() {
  RewardBasedVideoAd* video = rewardBasedVideo();
  if (!video || video->IsLoaded()) return;
  LoadVideo();
}

void AdManager::LoadVideo() {
  RewardBasedVideoAd* video = rewardBasedVideo();
  if (!video) return;
  video->LoadAd(AdRequest{}, rewardedAdUnitId);
  AttachHandlers(*video);
}

void AdManager::AttachHandlers(RewardBasedVideoAd& video) {
  // Once for the life of the component, so each notification is heard once.
  if (_handlersOn == &video) return;
  // The address serves only to recognise the video already subscribed to; LoadVideo comes here
  // after every load request.
  _handlersOn = &video;
  video.OnAdLoaded.Subscribe([] { engine::Log::Warning("HandleRewardBasedVideoLoaded event received"); }, this);
  video.OnAdFailedToLoad.Subscribe(
      [](const std::string& message) {
        engine::Log::Warning("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
      },
      this);
  video.OnAdOpening.Subscribe([] { engine::Log::Warning("HandleRewardBasedVideoOpened event received"); }, this);
  video.OnAdStarted.Subscribe([] { engine::Log::Warning("HandleRewardBasedVideoStarted event received"); }, this);
  video.OnAdLeavingApplication.Subscribe(
      [] { engine::Log::Warning("HandleRewardBasedVideoLeftApplication event received"); }, this);
  video.OnAdRewarded.Subscribe(
      [this] {
        // Only noted here. The answer waits for OnAdClosed, because the video is still on screen.
        _adGoogleComplete = true;
        engine::Log::Info("The ad was successfully shown.");
      },
      this);
  video.OnAdClosed.Subscribe(
      [this] {
        engine::Log::Warning("HandleRewardBasedVideoClosed event received");
        // Rewarded and then closed answers true; closed alone answers false. The check skips a
        // close that no pending request of this service is waiting for.
        if (_showing == Service::Preloading) Answer(_adGoogleComplete);
        LoadVideo();
      },
      this);
}

bool AdManager::IsRewardedReady() {
  if (Placement().IsReady(kPlacementName)) return true;
  RewardBasedVideoAd* video = rewardBasedVideo();
  return video && video->IsLoaded();
}

void AdManager::ShowRewardedAd(int kind, std::function<void(bool)> onComplete) {
  if (showing()) {
    // One answer is pending already: this caller gets its own answer now rather than none.
    engine::Log::Warning("ShowRewardedAd: a video is already on screen, this request is answered false");
    ActionExecute::Execute(onComplete, false);
    return;
  }
  // Cleared for each request, or the reward of an earlier video would count for this one.
  _adGoogleComplete = false;
  engine::Log::Error("ShowRewardedAd");
  RewardBasedVideoAd* video = rewardBasedVideo();
  if (kind == 0 && video && video->IsLoaded()) {
    // The state is set before Show, so a notification raised during that call already finds the
    // callback to answer.
    BeginShowing(Service::Preloading, std::move(onComplete));
    video->Show();
    Provided<Analytics>::Get().WatchAdGooglePerSession();
    return;
  }
  LoadVideo();  // for next time
  PlacementVideoService& placement = Placement();
  if (placement.IsReady(kPlacementName)) {
    BeginShowing(Service::Placement, std::move(onComplete));
    // The service may reply after this component is gone; the Ref then yields null and the result
    // is dropped.
    engine::Ref<AdManager> self(this);
    placement.Show(kPlacementName, [self](ShowResult result) {
      if (AdManager* manager = self.Get()) manager->HandleShowResult(result);
    });
    Provided<Analytics>::Get().WatchAdPerSession();
    return;
  }
  // Neither service could show a video. BeginShowing was not called, so the pause flag is
  // unchanged and only the callback needs an answer.
  ActionExecute::Execute(onComplete, false);
}

void AdManager::HandleShowResult(ShowResult result) {
  // Answer resets _showing, so a second result for the same video stops here.
  if (_showing != Service::Placement) return;
  switch (result) {
    case ShowResult::Finished:
      engine::Log::Info("The ad was successfully shown.");
      Answer(true);
      break;
    case ShowResult::Skipped:
      engine::Log::Info("The ad was skipped before reaching the end.");
      Answer(false);
      break;
    case ShowResult::Failed:
      engine::Log::Error("The ad failed to be shown.");
      Answer(false);
      break;
  }
}

void AdManager::BeginShowing(Service service, std::function<void(bool)> onComplete) {
  _onAdsShowingComplete = std::move(onComplete);
  _showing = service;
  SetShowPauseScreen(false);
}

void AdManager::Answer(bool watched) {
  // Taken out first: the caller may ask for the next video from inside its answer.
  std::function<void(bool)> done = std::move(_onAdsShowingComplete);
  // A moved-from std::function has an unspecified value, so it is emptied explicitly. All state is
  // reset before the callback runs, which lets a new request made inside it pass the showing()
  // check.
  _onAdsShowingComplete = nullptr;
  _showing = Service::None;
  SetShowPauseScreen(true);
  ActionExecute::Execute(done, watched);
}
