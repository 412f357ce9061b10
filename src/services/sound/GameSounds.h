#pragma once
// The sounds of the sound manager that other parts ask for. The sound manager
// provides this (Provided<GameSounds>); until it does, each call is a debug line.
#include "foundation/NotYetInGame.h"
#include "foundation/Provided.h"

namespace engine {
class AudioSource;
}

class GameSounds {
 public:
  virtual ~GameSounds() = default;
  // A weapon hit a piece of food.
  virtual void PlayFoodHitting() { LogNotYetInGame("SoundManager.PlayFoodHitting"); }
  // The sound switch changed: the background music follows it.
  virtual void UpdateMusicVolume() { LogNotYetInGame("SoundManager.UpdateMusicVolume"); }
  // A chain falls off a level button of the map.
  virtual void PlayLockChainSound() { LogNotYetInGame("SoundManager.PlayLockChainSound"); }
  // `source` under the sound switch.
  virtual void PlaySound(engine::AudioSource& /*source*/) { LogNotYetInGame("SoundManager.PlaySound"); }
  // A screen or a popup opens.
  virtual void PlayScreenSound() { LogNotYetInGame("SoundManager.PlayScreenSound"); }
  virtual void PlayPopupSound() { LogNotYetInGame("SoundManager.PlayPopupSound"); }

  static GameSounds& Default() {
    static GameSounds logging;
    return logging;
  }
};
