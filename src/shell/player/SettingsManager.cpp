/*
 * Keeps the sound and vibration switches and consults them before button, bomb and vibration
 * feedback. Start loads both from the stored settings, and the turn methods change the field and
 * the stored text together. A sound change also saves, runs the listeners through UpdateSound and
 * then refreshes the music volume.
 */
#include "shell/player/SettingsManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/storage/StoredSettings.h"
#include "services/sound/GameSounds.h"
#include "services/sound/SoundSwitch.h"
#include "services/sound/Vibration.h"
#include "shell/player/StoredKeys.h"

using engine::StoredSettings;

SettingsManager& SettingsManager::Instance() { return FindOrMake("SoundManager"); }

void SettingsManager::Start() {
  // Only the exact text "off" switches it off; any other text counts as on. Until Start runs, both
  // fields are false.
  isSoundTurnedOn = StoredSettings::GetString(keys::kSound) != "off";
  isVibrationTurnedOn = StoredSettings::GetString(keys::kVibration) != "off";
}

void SettingsManager::TurnOnVibration() {
  isVibrationTurnedOn = true;
  StoredSettings::SetString(keys::kVibration, "on");
}

void SettingsManager::TurnOffVibration() {
  isVibrationTurnedOn = false;
  StoredSettings::SetString(keys::kVibration, "off");
}

void SettingsManager::TurnOnSound() {
  // Set before UpdateSound, so a listener that reads the switch sees the new state.
  isSoundTurnedOn = true;
  StoredSettings::SetString(keys::kSound, "on");
  StoredSettings::Save();
  UpdateSound();
  Provided<GameSounds>::Get().UpdateMusicVolume();
}

void SettingsManager::TurnOffSound() {
  isSoundTurnedOn = false;
  StoredSettings::SetString(keys::kSound, "off");
  StoredSettings::Save();
  UpdateSound();
  Provided<GameSounds>::Get().UpdateMusicVolume();
}

void SettingsManager::UpdateSound() {
  // A callback may add or remove listeners: walk a copy.
  std::vector<std::function<void()>> listeners = onChange;
  // A listener added during this walk is first called at the next change, and one removed during
  // it is still called now.
  for (auto& l : listeners)
    if (l) l();
  // The device services' listeners (muted sources) hear it too.
  SoundSwitch::Of().Tell();
}

void SettingsManager::PlayPeekVibration() {
  // Peeks are also held back while bombIsVibrating is set; the pop and handheld vibrations do not
  // look at it.
  if (isVibrationTurnedOn && !bombIsVibrating) Provided<Vibration>::Get().Peek();
}

void SettingsManager::PlayPopVibration() {
  if (isVibrationTurnedOn) Provided<Vibration>::Get().Pop();
}

void SettingsManager::PlayHandheldVibration() {
  if (isVibrationTurnedOn) Provided<Vibration>::Get().Handheld();
}

void SettingsManager::PlayButtonSound() {
  if (isSoundTurnedOn && buttonSound) buttonSound->Play();
}

void SettingsManager::PlayBombExplosion() {
  if (isSoundTurnedOn && bombExplosion) bombExplosion->Play();
  // Independent of the sound switch: with sound off the explosion still vibrates.
  if (isVibrationTurnedOn) Provided<Vibration>::Get().Handheld();
}

void SettingsManager::PlayBossDefeatedSound() {
  if (bossDeath) bossDeath->Play();
}
