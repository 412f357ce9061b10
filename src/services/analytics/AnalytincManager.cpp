/*
 * Sends the game's events to a custom and a design service, both played here by one shared journal
 * object. Click events carry the seconds since startup. Level and shop durations are the present
 * time minus a mark left by the matching start call, so that call has to come first; without it
 * the mark is 0 and the duration counts from startup.
 */
#include "services/analytics/AnalytincManager.h"

#include "platform/storage/StoredSettings.h"
#include "services/analytics/AnalyticsJournal.h"

AnalytincManager::AnalytincManager() {
  // The shipped journal answers for both services.
  auto journal = std::make_shared<AnalyticsJournal>();
  _customEvents = journal;
  _designEvents = journal;
}

AnalytincManager::~AnalytincManager() = default;

void AnalytincManager::Awake() { Provided<Analytics>::Provide(*this, this); }

void AnalytincManager::Start() {
  _designEvents->Initialize();
  // Reads the stored count and writes it back one higher: a first launch goes from the default 0
  // to 1, a stored 4 becomes 5.
  SetGameOpenCount(GameOpenCount() + 1);
}

int AnalytincManager::GameOpenCount() { return engine::StoredSettings::GetInt(kOpenGameKey, 0); }

void AnalytincManager::SetGameOpenCount(int count) {
  engine::StoredSettings::SetInt(kOpenGameKey, count);
  engine::StoredSettings::Save();
}

float AnalytincManager::Now() { return engine::Time::realtimeSinceStartup(); }

void AnalytincManager::SendAnalyticEvent(const std::string& eventName, float eventValue) {
  // The inner braces make a list of one parameter named after the event: "shopClick" at 12.5
  // seconds sends {"shopClick": 12.5} here and the plain 12.5 below. Each call catches its own
  // exceptions, so a failure in the first does not stop the second.
  SendCustomEvent(eventName, {{eventName, eventValue}});
  SendDesignEvent(eventName, eventValue);
}

void AnalytincManager::SendCustomEvent(const std::string& eventName, const AnalyticsParameters& parameters) {
  // An outside service's failure is its own: the game goes on.
  try {
    _customEvents->CustomEvent(eventName, parameters);
  } catch (const std::exception& e) {
    engine::Log::Error(engine::Format("Analytics event '{0}' not sent: {1}", eventName, e.what()));
  }
}

void AnalytincManager::SendDesignEvent(const std::string& eventName, std::optional<float> value) {
  try {
    _designEvents->NewDesignEvent(eventName, value);
  } catch (const std::exception& e) {
    engine::Log::Error(engine::Format("Analytics event '{0}' not sent: {1}", eventName, e.what()));
  }
}

void AnalytincManager::StartLevelPlaying() { _timeStartPlay = Now(); }
// A level started at 40 seconds and won at 100 reports 60. The mark is not cleared, so another end
// call would measure from the same start.
void AnalytincManager::EndPlayLevelWin() { SendAnalyticEvent(levelTimeWin, Now() - _timeStartPlay); }
void AnalytincManager::EndPlayLevelLose() { SendAnalyticEvent(levelTimeLose, Now() - _timeStartPlay); }
void AnalytincManager::StartShop() { _timeShopScreen = Now(); }
void AnalytincManager::EndShop() { SendAnalyticEvent(inShopScreen, Now() - _timeShopScreen); }
void AnalytincManager::ClickOnShop() { SendAnalyticEvent(clickOnShopButton, Now()); }
void AnalytincManager::FacebookClick() { SendAnalyticEvent(facebookClick, Now()); }
void AnalytincManager::InstagramClick() { SendAnalyticEvent(instagramClick, Now()); }
void AnalytincManager::ContinueUsingGold() { SendAnalyticEvent(continueUsingGold, Now()); }
void AnalytincManager::ContinueUsingAd() { SendAnalyticEvent(continueUsingAd, Now()); }
// The counter is read before it is raised: the first video reports 1 and leaves 2 for the next.
// Both counters live in memory, so a new manager starts again from 1.
void AnalytincManager::WatchAdPerSession() { SendAnalyticEvent(watchAdName, float(watchAd++)); }
void AnalytincManager::WatchAdGooglePerSession() { SendAnalyticEvent(watchAdGoogleName, float(watchGoogleAd++)); }
