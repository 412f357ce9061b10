#include "gameplay/screens/LevelScreenServices.h"

#include "foundation/NotYetInGame.h"
#include "platform/device/Device.h"

namespace levelscreens {

bool IsOnline() { return engine::Device::isNetworkReachable(); }

bool IsRewardedReady() {
  LogNotYetInGame("AdManager.IsRewardedReady");
  return false;
}

void ShowRewardedAd(int /*kind*/, std::function<void(bool)> onComplete) {
  LogNotYetInGame("AdManager.ShowRewardedAd");
  if (onComplete) onComplete(false);
}

void ShareScreenshotWithText(const std::string& /*text*/, std::function<void(bool)> onShareComplete) {
  LogNotYetInGame("ScreenShotManager.ShareScreenshotWithText");
  if (onShareComplete) onShareComplete(false);
}

void ReportContinueUsingGold() { LogNotYetInGame("AnalytincManager.ContinueUsingGold"); }
void ReportContinueUsingAd() { LogNotYetInGame("AnalytincManager.ContinueUsingAd"); }

}  // namespace levelscreens
