#pragma once
// The analytics manager: sends each of the game's events to both analytics
// services in their two forms, measures how long a level and a shop visit took,
// and counts the game's launches in the stored settings.
#include <memory>
#include <string>

#include "foundation/Singelton.h"
#include "services/analytics/Analytics.h"
#include "services/analytics/AnalyticsServices.h"

class AnalytincManager : public Singelton<AnalytincManager>, public Analytics {
 public:
  static constexpr const char* watchAdName = "watchAdPerSession";
  static constexpr const char* watchAdGoogleName = "watchAdGooglePerSession";
  static constexpr const char* facebookClick = "facebookClick";
  static constexpr const char* instagramClick = "instagramClick";
  static constexpr const char* levelTimeWin = "timePlayedLevelWin";
  static constexpr const char* levelTimeLose = "timePlayedLevelLose";
  static constexpr const char* continueUsingGold = "continueUsingGold";
  static constexpr const char* continueUsingAd = "continueUsingAd";
  static constexpr const char* inShopScreen = "InShopScreen";
  static constexpr const char* clickOnShopButton = "shopClick";
  // The stored launch count.
  static constexpr const char* kOpenGameKey = "openGame";

  // The number of the next video of each video service.
  int watchAd = 1;
  int watchGoogleAd = 1;

  AnalytincManager();
  ~AnalytincManager() override;

  void Awake() override;
  void Start() override;

  int GameOpenCount() override;
  void SetGameOpenCount(int count);

  void SendAnalyticEvent(const std::string& eventName, float eventValue) override;
  void SendCustomEvent(const std::string& eventName, const AnalyticsParameters& parameters) override;
  void SendDesignEvent(const std::string& eventName, std::optional<float> value = std::nullopt) override;

  void StartLevelPlaying() override;
  void EndPlayLevelWin() override;
  void EndPlayLevelLose() override;
  void StartShop() override;
  void EndShop() override;
  void ClickOnShop() override;
  void FacebookClick() override;
  void InstagramClick() override;
  void ContinueUsingGold() override;
  void ContinueUsingAd() override;
  void WatchAdPerSession() override;
  void WatchAdGooglePerSession() override;

 private:
  static float Now();
  float _timeStartPlay = 0;
  float _timeShopScreen = 0;
  std::shared_ptr<CustomEventService> _customEvents;
  std::shared_ptr<DesignEventService> _designEvents;
};
