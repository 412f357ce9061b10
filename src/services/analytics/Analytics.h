#pragma once
// The events the game reports to analytics. The analytics manager provides this
// (Provided<Analytics>); until it does, each report is a debug line.
#include <string>

#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"
#include "services/analytics/AnalyticsServices.h"

class Analytics {
 public:
  virtual ~Analytics() = default;
  // The level clock: started with a level, read when it is won or lost.
  virtual void StartLevelPlaying() { LogNotYetInGame("AnalytincManager.StartLevelPlaying"); }
  virtual void EndPlayLevelWin() { LogNotYetInGame("AnalytincManager.EndPlayLevelWin"); }
  virtual void EndPlayLevelLose() { LogNotYetInGame("AnalytincManager.EndPlayLevelLose"); }
  // The shop clock: started when the shop shows, read by the shop's and weapons' back buttons.
  virtual void StartShop() { LogNotYetInGame("AnalytincManager.StartShop"); }
  virtual void EndShop() { LogNotYetInGame("AnalytincManager.EndShop"); }
  // Clicks, each sent with the seconds since the game started.
  virtual void ClickOnShop() { LogNotYetInGame("AnalytincManager.ClickOnShop"); }
  virtual void FacebookClick() { LogNotYetInGame("AnalytincManager.FacebookClick"); }
  virtual void InstagramClick() { LogNotYetInGame("AnalytincManager.InstagramClick"); }
  virtual void ContinueUsingGold() { LogNotYetInGame("AnalytincManager.ContinueUsingGold"); }
  virtual void ContinueUsingAd() { LogNotYetInGame("AnalytincManager.ContinueUsingAd"); }
  // A rewarded video started through the placement / the preloading video service:
  // the event carries that service's count of videos since launch, from 1.
  virtual void WatchAdPerSession() { LogNotYetInGame("AnalytincManager.WatchAdPerSession"); }
  virtual void WatchAdGooglePerSession() { LogNotYetInGame("AnalytincManager.WatchAdGooglePerSession"); }
  // The same event to both services: the custom event with one parameter named after
  // the event, and the design event with the value.
  virtual void SendAnalyticEvent(const std::string& eventName, float /*eventValue*/) {
    LogNotYetInGame(("AnalytincManager.SendAnalyticEvent " + eventName).c_str());
  }
  // One service at a time, for the match events that choose their own forms.
  virtual void SendCustomEvent(const std::string& eventName, const AnalyticsParameters& /*parameters*/) {
    LogNotYetInGame(("AnalytincManager.SendCustomEvent " + eventName).c_str());
  }
  virtual void SendDesignEvent(const std::string& eventName, std::optional<float> /*value*/ = std::nullopt) {
    LogNotYetInGame(("AnalytincManager.SendDesignEvent " + eventName).c_str());
  }
  // How many times the game was launched ("openGame").
  virtual int GameOpenCount() { return 0; }

  static Analytics& Default() {
    static Analytics logging;
    return logging;
  }
};
