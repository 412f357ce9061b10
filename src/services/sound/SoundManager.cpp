/*
 * Registers itself and its vibrations as providers in Awake and sets up the music in Start. The
 * effects share one check, which drops a null source or a switched-off sound; the music is
 * silenced by volume instead, so it keeps its place.
 */
#include "services/sound/SoundManager.h"

#include "foundation/Seasons.h"
#include "services/sound/SoundSwitch.h"

void SoundManager::Awake() {
  Provided<GameSounds>::Provide(*this, this);
  Provided<Vibration>::Provide(vibrations_, this);
}

void SoundManager::Start() {
  // The volume is set before playing, so a switched-off sound starts silent.
  PlayBGMusic();
  engine::AudioSource* music = _BGsourceAudio.Get();
  if (music && Seasons::IsCristmassDays()) {
    music->loop = true;
    music->Play();
  }
}

void SoundManager::PlayBGMusic() {
  engine::AudioSource* music = _BGsourceAudio.Get();
  if (!music) return;
  // Outside the Christmas days a switched-on sound leaves the volume untouched.
  if (!SoundSwitch::IsOn()) music->SetVolume(0);
  else if (Seasons::IsCristmassDays()) music->SetVolume(kChristmasMusicVolume);
}

void SoundManager::PlayIfOn(engine::AudioSource* source) {
  if (source && SoundSwitch::IsOn()) source->Play();
}

void SoundManager::PlaySound(engine::AudioSource& source) { PlayIfOn(&source); }
void SoundManager::PlayLockChainSound() { PlayIfOn(lockChainSource.Get()); }
void SoundManager::PlayScreenSound() { PlayIfOn(_screenSound.Get()); }
void SoundManager::PlayPopupSound() { PlayIfOn(_popupSound.Get()); }

void SoundManager::PlayFoodHitting() {
  engine::Log::Error("Play foodHitting");
  PlayIfOn(_foodHittingSound.Get());
}
