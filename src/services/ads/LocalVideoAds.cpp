/*
 * Plays rewarded videos on the game's own panel behind two service interfaces, both implemented by
 * one component. The placement side answers a callback with a ShowResult, while the preloading
 * side works through SharedVideo, which must load before each show and raises events. Both meet in
 * Play, which fills in the playback, hands it to the panel and sends the application to the
 * background until ComeBack. Failed shows are reported by routines on the next frame, so callers
 * do not get them in the middle of their own request. The run's modes decide whether loading,
 * showing or watching to the end succeeds.
 */
#include "services/ads/LocalVideoAds.h"

namespace {

struct RunModes {
  AdsMode placement = AdsMode::ready;
  AdsMode preloading = AdsMode::ready;
};
// Held by the current engine's instances, so the setters and getters below need a current engine.
RunModes& Modes() {
  return engine::Engine::Current().instances().Own<RunModes>([] { return std::make_unique<RunModes>(); });
}

}  // namespace

std::optional<AdsMode> AdsModeNamed(const std::string& name) {
  if (name == "ready") return AdsMode::ready;
  if (name == "none") return AdsMode::none;
  if (name == "fail") return AdsMode::fail;
  if (name == "skip") return AdsMode::skip;
  return std::nullopt;
}

void LocalVideoAds::SetMode(AdsMode mode) { Modes() = RunModes{mode, mode}; }
void LocalVideoAds::SetPlacementMode(AdsMode mode) { Modes().placement = mode; }
void LocalVideoAds::SetPreloadingMode(AdsMode mode) { Modes().preloading = mode; }
AdsMode LocalVideoAds::placementMode() { return Modes().placement; }
AdsMode LocalVideoAds::preloadingMode() { return Modes().preloading; }

// The preloading service's one shared video.
class LocalVideoAds::SharedVideo final : public RewardBasedVideoAd {
 public:
  explicit SharedVideo(LocalVideoAds& owner) : owner_(owner) {}

  void LoadAd(const AdRequest&, const std::string& adUnitId) override {
    // Repeated requests are harmless: while one video is loading or waiting to be shown, no second
    // routine starts.
    if (loaded_ || loading_) return;
    if (owner_._appId.empty() || adUnitId.empty()) {
      OnAdFailedToLoad.Raise("the service is not initialised or the ad unit is empty");
      return;
    }
    // Set before the routine starts and cleared by Loaded, so requests made during the wait are
    // ignored.
    loading_ = true;
    owner_.StartRoutine(owner_.FinishLoading());
  }
  bool IsLoaded() const override { return loaded_; }
  void Show() override {
    if (!loaded_) {
      engine::Log::Warning("The preloaded video is not loaded yet: nothing to show");
      return;
    }
    // One load pays for one show. Clearing it before playing also lets a LoadAd made from the
    // close notification start the next load.
    loaded_ = false;
    AdsMode mode = preloadingMode();
    // The panel may outlive the services: it reaches this video only while they live.
    engine::Ref<LocalVideoAds> owner(&owner_);
    // The panel has a single start callback, while this service's shape has two notifications, so
    // both are raised from it in order.
    auto opened = [owner] {
      if (!owner) return;
      owner->_video->OnAdOpening.Raise();
      owner->_video->OnAdStarted.Raise();
    };
    auto rewarded = [owner] {
      if (owner) owner->_video->OnAdRewarded.Raise();
    };
    // The watched-to-end value is not passed on: listeners of this service learn it from
    // OnAdRewarded coming before OnAdClosed.
    auto closed = [owner](bool) {
      if (owner) owner->_video->OnAdClosed.Raise();
    };
    // In fail mode the panel is not asked at all; otherwise Play may still refuse, and both cases
    // take the same failure route.
    bool shown = mode != AdsMode::fail && owner_.Play(mode, opened, rewarded, closed);
    // A video that cannot play opens and closes again without a reward.
    if (!shown) owner_.StartRoutine(owner_.FailPreloadedShow());
  }

  void Loaded(bool ok) {
    // Both flags are settled before the event, so a handler sees the final state and may ask for
    // another load.
    loading_ = false;
    loaded_ = ok;
    if (ok)
      OnAdLoaded.Raise();
    else
      OnAdFailedToLoad.Raise("No fill");
  }

 private:
  LocalVideoAds& owner_;
  bool loaded_ = false;
  bool loading_ = false;
};

// SharedVideo only stores the reference here, so passing the component while it is still being
// constructed is fine.
LocalVideoAds::LocalVideoAds() : _video(std::make_unique<SharedVideo>(*this)) {}
// Defined here because the unique_ptr needs the complete SharedVideo to delete it, and the header
// only declares that class.
LocalVideoAds::~LocalVideoAds() = default;

void LocalVideoAds::Awake() {
  Provided<PlacementVideoService>::Provide(*this, this);
  Provided<PreloadingVideoService>::Provide(*this, this);
}

void LocalVideoAds::Initialize(const std::string& gameId, bool) { _gameId = gameId; }
void LocalVideoAds::Initialize(const std::string& appId) { _appId = appId; }
RewardBasedVideoAd* LocalVideoAds::rewardBasedVideo() { return _video.get(); }

// Not ready before Initialize has given a game id, for another placement name, in mode none, or
// while the panel is playing. A missing panel does not count against it; Show then finds out and
// answers Failed.
bool LocalVideoAds::IsReady(const std::string& placementId) {
  if (_gameId.empty() || placementId != "rewardedVideo" || placementMode() == AdsMode::none) return false;
  VideoPanel* panel = Provided<VideoPanel>::Find();
  return !panel || !panel->playing();
}

void LocalVideoAds::Show(const std::string& placementId, std::function<void(ShowResult)> result) {
  AdsMode mode = IsReady(placementId) ? placementMode() : AdsMode::fail;
  if (mode != AdsMode::fail) {
    // The panel holds the result callback until the video closes.
    auto shared = std::make_shared<std::function<void(ShowResult)>>(std::move(result));
    if (Play(mode, nullptr, nullptr,
             [shared](bool toEnd) { (*shared)(toEnd ? ShowResult::Finished : ShowResult::Skipped); }))
      return;
    result = std::move(*shared);
  }
  // Services answer a failed show a moment later, never inside the request.
  _placementResult = std::move(result);
  StartRoutine(DeliverPlacementFailure());
}

bool LocalVideoAds::Play(AdsMode mode, std::function<void()> started, std::function<void()> rewarded,
                         std::function<void(bool)> closed) {
  VideoPanel* panel = Provided<VideoPanel>::Find();
  if (!panel) {
    engine::Log::Error("No video panel in the game: the video cannot be shown");
    return false;
  }
  VideoPlayback playback;
  playback.seconds = videoSeconds;
  playback.closesAfterEnd = closesAfterEnd;
  // In skip mode with the default times, the viewer closes a 5-second video after 1 second; -1
  // leaves it to run.
  playback.viewerSkipsAt = mode == AdsMode::skip ? skipAfter : -1;
  playback.started = std::move(started);
  playback.rewarded = std::move(rewarded);
  playback.closed = std::move(closed);
  // The panel must accept first: pausing before a refusal would put the game in the background
  // with no video on screen.
  if (!panel->Play(std::move(playback))) return false;
  // The video takes the screen: the game goes to the background and comes back under it.
  if (!engine::Application::isPaused()) {
    engine::Engine& e = engine::Engine::Current();
    e.SetApplicationPaused(true);
    if (_comeBackService == 0) _comeBackService = e.AddPausedService(*this, &LocalVideoAds::ComeBack);
  }
  return true;
}

void LocalVideoAds::OnDestroy() {
  // Never leave the game in the background.
  if (_comeBackService != 0) ComeBack();
}

void LocalVideoAds::ComeBack() {
  engine::Engine& e = engine::Engine::Current();
  e.RemovePausedService(_comeBackService);
  // Back to zero, so the next video can register again and OnDestroy does not repeat the return.
  _comeBackService = 0;
  e.SetApplicationPaused(false);
}

engine::Routine LocalVideoAds::DeliverPlacementFailure() {
  co_await engine::NextFrame();
  // Taken out before the call, so a callback that asks for another show can store its new result
  // without having it cleared here.
  std::function<void(ShowResult)> result = std::move(_placementResult);
  _placementResult = nullptr;
  if (result) result(ShowResult::Failed);
}

engine::Routine LocalVideoAds::FinishLoading() {
  co_await engine::WaitForSecondsRealtime(loadSeconds);
  // The mode is read after the wait, so a change made during loading still counts. Only none fails
  // the load; in fail mode the video loads and the failure comes when it is shown.
  _video->Loaded(preloadingMode() != AdsMode::none);
}

engine::Routine LocalVideoAds::FailPreloadedShow() {
  co_await engine::NextFrame();
  // Opening and closing without OnAdRewarded is how this service tells a failed show; AdManager
  // then answers its caller false.
  _video->OnAdOpening.Raise();
  _video->OnAdClosed.Raise();
}
