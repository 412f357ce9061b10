/*
 * Gives each stored value one constant, so the code that reads it and the code that writes it
 * share a spelling. The texts identify data already saved on a device: after a change to one, the
 * old value stays under the old key and is no longer found.
 */
#pragma once
// Every key the game keeps in the stored settings, in one place.
#include "services/DeviceKeys.h"  // "language", "sound"

namespace keys {
inline constexpr const char* kScore = "score";
inline constexpr const char* kGold = "gold";
// Player keeps theHighestLevel here, not the level being played.
inline constexpr const char* kLevel = "level";
inline constexpr const char* kBossFight = "bossFight";
inline constexpr const char* kPlayerName = "playerName";
inline constexpr const char* kFirstLaunch = "FirstLaunch";
inline constexpr const char* kActiveLevel = "activeLevel";
inline constexpr const char* kFirstMap = "FirstMap";
// Holds JSON text, read and written by UnlockedLevelsStore.
inline constexpr const char* kUnlockedLevels = "UnlockedLevels";
inline constexpr const char* kSecondVersion = "secondVersion";
inline constexpr const char* kThirdVersion = "thirdVersion";
inline constexpr const char* kEarnedWeapons = "earnedWeapons";
inline constexpr const char* kActiveWeapon = "activeWeapon";
// The spelling is part of the stored key, so keep it as it is.
inline constexpr const char* kBossChallange = "BossChallange";
inline constexpr const char* kTimeChallange = "TimeChallange";
// Holds the text "on" or "off", not a number.
inline constexpr const char* kVibration = "vibration";
// Set to 1 each time the challenge menu is enabled.
inline constexpr const char* kChallangeOpen = "challangeOpen";
inline constexpr const char* kShopOpen = "shopOpen";
inline constexpr const char* kWeaponOpen = "weaponOpen";
inline constexpr const char* kFacebookOpen = "facebookOpen";
inline constexpr const char* kInstagramOpen = "instagramOpen";
inline constexpr const char* kOpenGame = "openGame";
inline constexpr const char* kFbLoginId = "Fb_LoginId";
}  // namespace keys
