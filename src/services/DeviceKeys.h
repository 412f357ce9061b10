#pragma once
// The stored-settings keys that the device services read: the chosen language
// and the two switches. The player's table of every key (shell/player/StoredKeys.h)
// takes them from here.
namespace keys {
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kSound = "sound";
inline constexpr const char* kVibration = "vibration";
}  // namespace keys
