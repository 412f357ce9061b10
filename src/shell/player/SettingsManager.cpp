#include "shell/player/SettingsManager.h"

#include "platform/audio/AudioSource.h"
#include "platform/storage/StoredSettings.h"
#include "shell/Seams.h"
#include "shell/player/StoredKeys.h"

using engine::StoredSettings;

SettingsManager& SettingsManager::Instance() { return FindOrMake("SoundManager"); }

void SettingsManager::Start() {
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
  isSoundTurnedOn = true;
  StoredSettings::SetString(keys::kSound, "on");
  StoredSettings::Save();
  UpdateSound();
  seams::ApplyMusicVolume();
}

void SettingsManager::TurnOffSound() {
  isSoundTurnedOn = false;
  StoredSettings::SetString(keys::kSound, "off");
  StoredSettings::Save();
  UpdateSound();
  seams::ApplyMusicVolume();
}

void SettingsManager::UpdateSound() {
  // A callback may add or remove listeners: walk a copy.
  std::vector<std::function<void()>> listeners = onChange;
  for (auto& l : listeners)
    if (l) l();
}

void SettingsManager::PlayPeekVibration() {
  if (isVibrationTurnedOn && !bombIsVibrating) seams::PeekVibration();
}

void SettingsManager::PlayPopVibration() {
  if (isVibrationTurnedOn) seams::PopVibration();
}

void SettingsManager::PlayHandheldVibration() {
  if (isVibrationTurnedOn) seams::HandheldVibration();
}

void SettingsManager::PlayButtonSound() {
  if (isSoundTurnedOn && buttonSound) buttonSound->Play();
}

void SettingsManager::PlayBombExplosion() {
  if (isSoundTurnedOn && bombExplosion) bombExplosion->Play();
  if (isVibrationTurnedOn) seams::HandheldVibration();
}

void SettingsManager::PlayBossDefeatedSound() {
  if (bossDeath) bossDeath->Play();
}
