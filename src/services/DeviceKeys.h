#pragma once
// The stored-settings keys that the device services read: the chosen language
// and the sound switch. The player's table of every key (shell/player/StoredKeys.h)
// takes them from here.
namespace keys {
inline constexpr const char* kLanguage = "language";
inline constexpr const char* kSound = "sound";
}  // namespace keys
