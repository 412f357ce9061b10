#pragma once
// The sound and vibration switches, and the few sounds and vibrations the game
// asks for through them.
#include <functional>
#include <vector>

#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/data/Fields.h"

#include "platform/audio/AudioSource.h"

class SettingsManager : public SingleInstance<SettingsManager, Second::Replaces, Survives::Yes> {
 public:
  // The registered manager; made on a new object "SoundManager" when there is none.
  static SettingsManager& Instance();
  static bool Exists() { return Find() != nullptr; }

  bool isSoundTurnedOn = false;
  bool isVibrationTurnedOn = false;
  engine::Ref<engine::AudioSource> buttonSound, bombExplosion, bossDeath;
  bool bombIsVibrating = false;
  std::vector<std::function<void()>> onChange;

  void TurnOnVibration();
  void TurnOffVibration();
  void TurnOnSound();
  void TurnOffSound();
  void UpdateSound();
  void PlayPeekVibration();
  void PlayPopVibration();
  void PlayHandheldVibration();
  void PlayButtonSound();
  void PlayBombExplosion();
  void PlayBossDefeatedSound();

  void Start() override;

  static void Describe(engine::Fields<SettingsManager>& f) {
    f.Field("buttonSound", &SettingsManager::buttonSound)
        .Field("bombExplosion", &SettingsManager::bombExplosion)
        .Field("bossDeath", &SettingsManager::bossDeath);
  }
};
