/*
 * Forwards the level screens' requests to the ad, screenshot and analytics services. The ad and
 * screenshot managers are looked up on each call. When one is not found, readiness reads as false
 * and a request is logged and answered with false, so a waiting screen still gets its answer.
 */
#include "gameplay/screens/LevelScreenServices.h"

#include "foundation/NotYetInGame.h"
#include "platform/device/Device.h"
#include "services/ads/AdManager.h"
#include "services/analytics/Analytics.h"
#include "services/screenshot/ScreenShotManager.h"

namespace levelscreens {

bool IsOnline() { return engine::Device::isNetworkReachable(); }

bool IsRewardedReady() {
  AdManager* ads = AdManager::Find();
  return ads && ads->IsRewardedReady();
}

void ShowRewardedAd(int kind, std::function<void(bool)> onComplete) {
  if (AdManager* ads = AdManager::Find()) {
    ads->ShowRewardedAd(kind, std::move(onComplete));
    return;
  }
  LogNotYetInGame("AdManager.ShowRewardedAd");
  // This answer comes before the function returns, so the caller must be ready for it. An empty
  // callback is skipped, since calling an empty std::function throws.
  if (onComplete) onComplete(false);
}

void ShareScreenshotWithText(const std::string& text, std::function<void(bool)> onShareComplete) {
  if (ScreenShotManager* share = ScreenShotManager::Find()) {
    share->ShareScreenshotWithText(text, std::move(onShareComplete));
    return;
  }
  LogNotYetInGame("ScreenShotManager.ShareScreenshotWithText");
  if (onShareComplete) onShareComplete(false);
}

void ReportContinueUsingGold() { Provided<Analytics>::Get().ContinueUsingGold(); }
void ReportContinueUsingAd() { Provided<Analytics>::Get().ContinueUsingAd(); }

}  // namespace levelscreens
