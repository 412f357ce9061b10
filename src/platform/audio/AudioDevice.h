#pragma once
// What plays the voices of the audio sources: SDL2_mixer in a window, or our
// silent device headless, which plays nothing but keeps the same time line in
// game time, so tests see what plays and when it ends.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

class AudioClip;

class AudioDevice {
 public:
  virtual ~AudioDevice() = default;
  // A voice id (> 0), or 0 when the clip cannot be played.
  virtual int Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) = 0;
  virtual void Stop(int voice) = 0;
  virtual void SetVolume(int voice, float volume) = 0;
  virtual bool IsPlaying(int voice) const = 0;
  // Seconds into the clip.
  virtual float Position(int voice) const = 0;
  // The silent device moves its voices on; a real one plays by itself.
  virtual void Advance(float seconds) = 0;
  virtual bool silent() const = 0;
  virtual int PlayingCount() const = 0;
  // Everything holds while the application is paused (in the background).
  virtual void SetPaused(bool paused) = 0;
};

class SilentAudioDevice final : public AudioDevice {
 public:
  int Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override;
  void Stop(int voice) override;
  void SetVolume(int voice, float volume) override;
  bool IsPlaying(int voice) const override;
  float Position(int voice) const override;
  void Advance(float seconds) override;
  bool silent() const override { return true; }
  int PlayingCount() const override;
  void SetPaused(bool paused) override { paused_ = paused; }

 private:
  struct Voice {
    int id = 0;
    std::shared_ptr<AudioClip> clip;
    float position = 0, volume = 1;
    bool loop = false;
  };
  const Voice* Find(int voice) const;
  std::vector<Voice> voices_;
  int nextId_ = 1;
  bool paused_ = false;
};

// SDL2_mixer. Null when no audio device can be opened (the reason goes to `error`).
std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error);

}  // namespace engine
