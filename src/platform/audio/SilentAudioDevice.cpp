/*
 * Keeps the bookkeeping of playing clips without producing any sound. Start adds a voice, and
 * positions move only when Advance is called, which also drops a voice once it reaches the end of
 * its clip, unless it loops. Removal moves the last voice into the gap, so voices have no stable
 * order and are looked up by id.
 */
#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"

namespace engine {

int SilentAudioDevice::Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) {
  if (!clip) return 0;
  Voice v;
  v.id = nextId_++;
  v.clip = clip;
  v.volume = volume;
  v.loop = loop;
  voices_.push_back(std::move(v));
  return voices_.back().id;
}

void SilentAudioDevice::Stop(int voice) {
  auto it = std::find_if(voices_.begin(), voices_.end(), [voice](const Voice& v) { return v.id == voice; });
  if (it == voices_.end()) return;
  *it = std::move(voices_.back());
  voices_.pop_back();
}

void SilentAudioDevice::SetVolume(int voice, float volume) {
  for (Voice& v : voices_)
    if (v.id == voice) v.volume = volume;
}

const SilentAudioDevice::Voice* SilentAudioDevice::Find(int voice) const {
  for (const Voice& v : voices_)
    if (v.id == voice) return &v;
  return nullptr;
}

bool SilentAudioDevice::IsPlaying(int voice) const { return voice > 0 && Find(voice) != nullptr; }

float SilentAudioDevice::Position(int voice) const {
  const Voice* v = Find(voice);
  return v ? v->position : 0.0f;
}

void SilentAudioDevice::Advance(float seconds) {
  if (seconds <= 0 || paused_) return;
  for (size_t i = 0; i < voices_.size();) {
    Voice& v = voices_[i];
    float length = v.clip->length();
    v.position += seconds;
    if (v.position >= length) {
      // A 2 s loop at 1.5 s advanced by 1 s wraps to 0.5 s. A looping clip of zero length ends
      // here instead, since fmod needs a non-zero divisor.
      if (v.loop && length > 0) {
        v.position = std::fmod(v.position, length);
      } else {
        voices_[i] = std::move(voices_.back());
        voices_.pop_back();
        continue;
      }
    }
    ++i;
  }
}

int SilentAudioDevice::PlayingCount() const { return int(voices_.size()); }

}  // namespace engine
