#pragma once
// The background music and the shared effects: one manager for the whole run
// (a copy in a scene loaded later removes itself). It provides the game's
// sounds and brings in the device's vibrations. The music is the winter tune,
// played only during the Christmas days.
#include "foundation/SingleInstance.h"
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Fields.h"
#include "services/sound/DeviceVibration.h"
#include "services/sound/GameSounds.h"

class SoundManager : public SingleInstance<SoundManager, Second::DestroysItself, Survives::Yes>, public GameSounds {
 public:
  // The registered manager (a scene provides it), or nullptr.
  static SoundManager* Instance() { return Find(); }

  static constexpr float kChristmasMusicVolume = 0.4f;

  engine::Ref<engine::AudioSource> lockChainSource;
  engine::Ref<engine::AudioSource> _BGsourceAudio;
  engine::Ref<engine::AudioSource> _foodHittingSound;
  engine::Ref<engine::AudioSource> _screenSound;
  engine::Ref<engine::AudioSource> _popupSound;

  // Re-applies the music volume to the sound switch.
  void PlayBGMusic();
  void PlaySound(engine::AudioSource& source) override;
  void PlayLockChainSound() override;
  void PlayFoodHitting() override;
  void UpdateMusicVolume() override { PlayBGMusic(); }
  void PlayScreenSound() override;
  void PlayPopupSound() override;

  void Awake() override;
  void Start() override;

  static void Describe(engine::Fields<SoundManager>& f) {
    f.Field("lockChainSource", &SoundManager::lockChainSource)
        .Field("_BGsourceAudio", &SoundManager::_BGsourceAudio)
        .Field("_foodHittingSound", &SoundManager::_foodHittingSound)
        .Field("_screenSound", &SoundManager::_screenSound)
        .Field("_popupSound", &SoundManager::_popupSound);
  }

 private:
  void PlayIfOn(engine::AudioSource* source);
  DeviceVibrations vibrations_;
};
