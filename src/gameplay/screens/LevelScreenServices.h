#pragma once
// The device services the level screens use: whether the device is online, the
// rewarded videos (readiness, then one video that answers true only when it was
// watched to the end), sharing a screenshot, and the screens' analytics events.
// The screens test readiness before asking for a video and grant nothing on false.
#include <functional>
#include <string>

namespace levelscreens {

bool IsOnline();
bool IsRewardedReady();
// Shows one video of `kind` (0 or 1); `onComplete` hears whether it was watched to the end.
void ShowRewardedAd(int kind, std::function<void(bool)> onComplete);
// Captures the screen and shares it; `onShareComplete` hears whether it was shared.
void ShareScreenshotWithText(const std::string& text, std::function<void(bool)> onShareComplete);
void ReportContinueUsingGold();
void ReportContinueUsingAd();

}  // namespace levelscreens
