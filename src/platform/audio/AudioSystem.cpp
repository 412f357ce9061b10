#include "platform/audio/AudioSystem.h"

#include "platform/audio/AudioClip.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace engine {

AudioSystem::AudioSystem(bool headless) {
  if (!headless) {
    std::string error;
    device_ = OpenMixerDevice(&error);
    if (!device_) Log::Warning("No audio device (" + error + "); the game runs silent");
  }
  // Headless runs never open a real device: tests and CI machines have none.
  if (!device_) device_ = std::make_unique<SilentAudioDevice>();
}

AudioSystem& AudioSystem::Get() {
  Engine& e = Engine::Current();
  if (auto* s = e.GetSystem<AudioSystem>()) return *s;
  return e.AddSystem<AudioSystem>(e.options().headless);
}

const PlayedSound& AudioSystem::History(size_t index) const {
  size_t count = historyCount();
  size_t first = historyCount_ - count;
  return history_[(first + index % (count ? count : 1)) % kHistorySize];
}

int AudioSystem::CountPlayed(const std::string& name) const {
  int n = 0;
  for (size_t i = 0; i < historyCount(); ++i) {
    const PlayedSound& p = History(i);
    if (p.clip && p.clip->name() == name) ++n;
  }
  return n;
}

void AudioSystem::Record(const std::shared_ptr<AudioClip>& clip, float volume, bool loop, bool oneShot) {
  PlayedSound& p = history_[historyCount_ % kHistorySize];
  p.clip = clip;
  p.time = Time::timeAsDouble();
  p.volume = volume;
  p.loop = loop;
  p.oneShot = oneShot;
  ++historyCount_;
}

// In the background the device holds every sound where it is.
void AudioSystem::OnApplicationPause(bool paused) {
  if (paused == paused_) return;
  paused_ = paused;
  device_->SetPaused(paused);
}

// Sounds run on the engine's unscaled time, as a real device plays on when the game is paused by time scale.
void AudioSystem::BeforeUpdate() {
  OnApplicationPause(Engine::Current().applicationPaused());
  device_->Advance(Time::unscaledDeltaTime());
}

}  // namespace engine
