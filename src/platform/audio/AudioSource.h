#pragma once
// Plays clips at its object: one main sound (Play / Stop, looping or not) and any
// number of one-shot sounds over it. Muting silences without stopping, so a
// muted sound still reports that it plays and ends when it would have ended.
#include <array>
#include <memory>
#include <string>

#include "platform/core/Component.h"
#include "platform/data/DataTypes.h"

namespace engine {

class AudioClip;

class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  bool loop = false;
  bool playOnAwake = false;  // plays when it becomes active
  // Read when the source wakes, for sources made from data.
  AssetPath clipFile;
  template <typename F>
  static void Describe(F& f) {
    f.Field("clip", &AudioSource::clipFile)
        .Field("loop", &AudioSource::loop)
        .Field("playOnAwake", &AudioSource::playOnAwake)
        .Field("volume", &AudioSource::volume_)
        .Field("mute", &AudioSource::mute_);
  }

  // Loads `path` as the clip; false (and no clip) when it cannot be loaded.
  bool SetClip(const std::string& path);

  void Play();
  void Stop();  // the main sound and the one-shots
  void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1.0f);
  // The main sound or a one-shot is playing.
  bool isPlaying() const;
  // Seconds into the main sound.
  float time() const;

  float volume() const { return volume_; }
  void SetVolume(float volume);  // 0..1
  bool mute() const { return mute_; }
  void SetMute(bool mute);

  void Awake() override;
  void OnEnable() override;
  void OnDisable() override;

 private:
  static constexpr size_t kOneShots = 8;
  float Effective(float scale = 1.0f) const { return mute_ ? 0.0f : volume_ * scale; }
  int voice_ = 0;
  std::array<int, kOneShots> oneShots_{};
  std::array<float, kOneShots> oneShotScales_{};
  size_t nextOneShot_ = 0;
  float volume_ = 1;
  bool mute_ = false;
};

}  // namespace engine
