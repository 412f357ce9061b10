#pragma once
// A sound loaded from a WAV or OGG file of the assets. Clips are loaded once per
// path and shared; a missing or broken file is logged and gives no clip.
#include <memory>
#include <string>

namespace engine {

class AudioClip {
 public:
  // `path` is relative to the assets folder ("sounds/throw.wav") or absolute.
  static std::shared_ptr<AudioClip> Load(const std::string& path);
  // Drops the cache of loaded clips (clips in use stay alive).
  static void ForgetLoaded();

  const std::string& name() const { return name_; }  // file name without folder and extension
  const std::string& path() const { return path_; }  // full path of the file
  float length() const { return length_; }           // seconds
  int frequency() const { return frequency_; }
  int channels() const { return channels_; }

  AudioClip(std::string name, std::string path, float length, int frequency, int channels)
      : name_(std::move(name)), path_(std::move(path)), length_(length), frequency_(frequency), channels_(channels) {}

 private:
  std::string name_, path_;
  float length_ = 0;
  int frequency_ = 0, channels_ = 0;
};

}  // namespace engine
