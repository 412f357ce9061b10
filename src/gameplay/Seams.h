#pragma once
// Calls from gameplay into parts of the game built later: level screens, screen
// registry, map, leaderboards, analytics, sound and localisation. Each is skipped
// with a debug line until its part provides it (see foundation/Seam.h).
#include <string>
#include <vector>

#include "foundation/Seam.h"

namespace seams {
// Level screens.
inline Seam<void(const std::string&, const std::string&)> GameScreenUpdateBG{"GameScreen.UpdateBG"};
inline Seam<void(float, bool)> GameScreenUpdateTime{"GameScreen.UpdateTime"};
inline Seam<void()> GameScreenUpdateUI{"GameScreen.UpdateUI"};
inline Seam<void(const std::string&, bool)> GameScreenUpdateProgress{"GameScreen.UpdateProgress"};
inline Seam<void()> GameScreenShow{"GameScreen.Show"};
inline Seam<void()> GameScreenHide{"GameScreen.Hide"};
inline Seam<void()> ContinueScreenShow{"ContinueScreen.Show"};
inline Seam<void()> ContinueScreenHide{"ContinueScreen.Hide"};
inline Seam<void()> GameOverScreenShow{"GameOverScreen.Show"};
inline Seam<void(bool)> GameOverChallangeScreenShowTime{"GameOverChallangeScreen.ShowTime"};
inline Seam<void(bool)> GameOverChallangeScreenShowBoss{"GameOverChallangeScreen.ShowBoss"};
inline Seam<void()> BossDefeatedScreenShow{"BossDefeatedScreen.Show"};
inline Seam<void()> HomeScreenShow{"HomeScreen.Show"};
inline Seam<void()> HomeScreenHide{"HomeScreen.Hide"};
inline Seam<void()> HideScreensOnBackToMenu{"ScreenManager.HideScreensOnBackToMenu"};
// Level map: the levels whose chains fall at its next showing.
inline Seam<void(const std::vector<int>&)> MapLevelsForUnlocking{"MapController.levelsForUnlocking"};
// Leaderboards.
inline Seam<void(int)> SendScore{"LeaderBoardController.SendScore"};
inline Seam<void(int)> SendTopLevel{"LeaderBoardController.SendTopLevel"};
inline Seam<void(int)> SendBossFight{"LeaderBoardController.SendBossFight"};
// Analytics.
inline Seam<void()> StartLevelPlaying{"AnalytincManager.StartLevelPlaying"};
inline Seam<void()> EndPlayLevelWin{"AnalytincManager.EndPlayLevelWin"};
inline Seam<void()> EndPlayLevelLose{"AnalytincManager.EndPlayLevelLose"};
// Sound.
inline Seam<void()> PlayFoodHitting{"SoundManager.PlayFoodHitting"};
// Localisation: the text of a key; until languages exist a text shows its key.
inline Seam<std::string(const std::string&)> GetLocalizedValue{"LocalizationManager.GetLocalizedValue"};
inline std::string Localized(const std::string& key) {
  return GetLocalizedValue.provided() ? GetLocalizedValue(key) : key;
}
}  // namespace seams
