/*
 * Turns a component's play and stop calls into voices on the audio system's device, remembering
 * one voice id for the main sound and a ring of ids for one-shots. Starting a sound creates the
 * audio system if needed; stopping, asking and changing volume only look for an existing one, so
 * they do nothing during teardown without an engine. For `playOnAwake` to work with a clip named
 * in data, Awake has to load it before OnEnable plays.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSystem.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"

namespace engine {

bool AudioSource::SetClip(const std::string& path) {
  // A failed load clears the old clip too. A sound already playing goes on until the next Play or
  // Stop.
  clip = AudioClip::Load(path);
  return clip != nullptr;
}

void AudioSource::Awake() {
  // A clip set from code wins over the one named in data.
  if (!clip && !clipFile.empty()) SetClip(clipFile.path);
}

void AudioSource::OnEnable() {
  if (playOnAwake) Play();
}

void AudioSource::OnDisable() { Stop(); }

void AudioSource::Play() {
  if (!clip) {
    Log::Warning("AudioSource on '" + name() + "' has no clip to play");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + name() + "' is not active and cannot play");
    return;
  }
  AudioSystem& audio = AudioSystem::Get();
  // Play restarts the main sound rather than layering it; one-shots are left alone.
  audio.device().Stop(voice_);
  voice_ = audio.device().Start(clip, Effective(), loop);
  // Voice 0 means the device refused the sound, so it is kept out of the history.
  if (voice_) audio.Record(clip, Effective(), loop, false);
}

void AudioSource::Stop() {
  if (!Engine::HasCurrent()) return;
  auto* audio = Engine::Current().GetSystem<AudioSystem>();
  if (!audio) return;
  audio->device().Stop(voice_);
  voice_ = 0;
  for (int& v : oneShots_) {
    audio->device().Stop(v);
    v = 0;
  }
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale) {
  if (!oneShot) {
    Log::Warning("AudioSource on '" + name() + "' was given no clip to play once");
    return;
  }
  if (!isActiveAndEnabled()) {
    Log::Warning("AudioSource on '" + name() + "' is not active and cannot play");
    return;
  }
  AudioSystem& audio = AudioSystem::Get();
  float scale = std::max(0.0f, volumeScale);
  // The scale may exceed 1, but the result is capped: volume 0.8 with scale 2 gives 1.6 and plays
  // at 1.
  int v = audio.device().Start(oneShot, std::min(1.0f, Effective(scale)), false);
  if (!v) return;
  audio.Record(oneShot, std::min(1.0f, Effective(scale)), false, true);
  // The oldest one-shot goes out of our hands (it plays on) when more are started than we follow.
  oneShots_[nextOneShot_] = v;
  // Stored uncapped, so a later volume change works from the real scale: at volume 0.4, scale 2
  // plays at 0.8.
  oneShotScales_[nextOneShot_] = scale;
  nextOneShot_ = (nextOneShot_ + 1) % kOneShots;
}

bool AudioSource::isPlaying() const {
  if (!Engine::HasCurrent()) return false;
  auto* audio = Engine::Current().GetSystem<AudioSystem>();
  if (!audio) return false;
  if (audio->device().IsPlaying(voice_)) return true;
  for (int v : oneShots_)
    if (audio->device().IsPlaying(v)) return true;
  return false;
}

float AudioSource::time() const {
  if (!Engine::HasCurrent()) return 0;
  auto* audio = Engine::Current().GetSystem<AudioSystem>();
  return audio ? audio->device().Position(voice_) : 0.0f;
}

void AudioSource::SetVolume(float volume) {
  // Infinity and NaN leave the volume as it was; clamp alone would let NaN through.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : volume_;
  // Not a change of mute: this reuses its code to send the new volume to the playing voices.
  SetMute(mute_);
}

void AudioSource::SetMute(bool mute) {
  // Stored before the engine checks, so the setting still counts for sounds started later.
  mute_ = mute;
  if (!Engine::HasCurrent()) return;
  auto* audio = Engine::Current().GetSystem<AudioSystem>();
  if (!audio) return;
  audio->device().SetVolume(voice_, Effective());
  for (size_t i = 0; i < kOneShots; ++i)
    audio->device().SetVolume(oneShots_[i], std::min(1.0f, Effective(oneShotScales_[i])));
}

}  // namespace engine
