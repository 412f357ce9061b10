#pragma once
// The engine's audio: which device plays (SDL2_mixer in a window, the silent one
// headless or when no device opens) and a record of the sounds started lately.
#include <array>
#include <memory>
#include <string>

#include "platform/audio/AudioDevice.h"
#include "platform/core/Engine.h"

namespace engine {

class AudioClip;

struct PlayedSound {
  std::shared_ptr<AudioClip> clip;
  double time = 0;  // game time when it started
  float volume = 1;
  bool loop = false;
  bool oneShot = false;
};

class AudioSystem final : public EngineSystem {
 public:
  static constexpr size_t kHistorySize = 256;

  explicit AudioSystem(bool headless);
  // The current engine's audio, made on first use.
  static AudioSystem& Get();

  AudioDevice& device() { return *device_; }
  bool silent() const { return device_->silent(); }

  // The sounds started lately, oldest first (the last kHistorySize).
  size_t historyCount() const { return historyCount_ < kHistorySize ? historyCount_ : kHistorySize; }
  const PlayedSound& History(size_t index) const;
  // How many starts of the clip named `name` are in the history.
  int CountPlayed(const std::string& name) const;
  void ClearHistory() { historyCount_ = 0; }
  void Record(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool oneShot);

  void BeforeUpdate() override;
  void OnApplicationPause(bool paused) override;

 private:
  std::unique_ptr<AudioDevice> device_;
  bool paused_ = false;
  std::array<PlayedSound, kHistorySize> history_;
  size_t historyCount_ = 0;
};

}  // namespace engine
