// The real audio device, over SDL2_mixer. Only this file talks to the mixer.
#include <SDL2/SDL.h>
#include <SDL2/SDL_mixer.h>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// The limit on sounds at once: with all 32 channels busy, Start returns 0 and the new sound is
// dropped.
constexpr int kChannels = 32;

// Gives out its own rising voice ids instead of channel numbers, because the mixer reuses
// channels. Once a channel has a new owner, the old id is no longer found, so a late Stop cannot
// cut off someone else's sound.
class MixerAudioDevice final : public AudioDevice {
 public:
  ~MixerAudioDevice() override {
    if (!opened_) return;
    // Playback has to end before the chunks are freed, and the chunks go before the mixer closes.
    Mix_HaltChannel(-1);
    for (auto& [clip, entry] : chunks_) Mix_FreeChunk(entry.chunk);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
  }

  int Start(const std::shared_ptr<AudioClip>& clip, float volume, bool loop) override {
    Mix_Chunk* chunk = ChunkOf(clip);
    if (!chunk) return 0;
    // The mixer picks a free channel. Its last argument counts repeats: -1 for ever, 0 for a
    // single play.
    int channel = Mix_PlayChannel(-1, chunk, loop ? -1 : 0);
    if (channel < 0) {
      Log::Warning("No free audio channel for '" + clip->name() + "': " + Mix_GetError());
      return 0;
    }
    Mix_Volume(channel, ToMixer(volume));
    int id = nextId_++;
    // Overwrites the id of the sound that last used this channel.
    owners_[size_t(channel)] = id;
    return id;
  }

  void Stop(int voice) override {
    int ch = ChannelOf(voice);
    if (ch >= 0) {
      Mix_HaltChannel(ch);
      owners_[size_t(ch)] = 0;
    }
  }

  void SetVolume(int voice, float volume) override {
    int ch = ChannelOf(voice);
    if (ch >= 0) Mix_Volume(ch, ToMixer(volume));
  }

  bool IsPlaying(int voice) const override {
    int ch = ChannelOf(voice);
    // An id stays in `owners_` after its sound ends by itself, so the mixer has to be asked as
    // well.
    return ch >= 0 && Mix_Playing(ch);
  }

  float Position(int /*voice*/) const override { return 0; }  // the mixer does not tell
  void Advance(float) override {}
  bool silent() const override { return false; }
  int PlayingCount() const override { return Mix_Playing(-1); }
  void SetPaused(bool paused) override {
    if (paused) {
      Mix_Pause(-1);
    } else {
      Mix_Resume(-1);
    }
  }

  bool Open(std::string* error) {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      *error = SDL_GetError();
      return false;
    }
    if (Mix_OpenAudio(44100, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
      *error = Mix_GetError();
      // Undoes the step above, since the destructor skips all cleanup when `opened_` is false.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
    Mix_Init(MIX_INIT_OGG);
    Mix_AllocateChannels(kChannels);
    owners_.assign(kChannels, 0);
    opened_ = true;
    return true;
  }

 private:
  struct Entry {
    std::shared_ptr<AudioClip> clip;  // keeps the key alive
    Mix_Chunk* chunk = nullptr;
  };

  // Maps 0..1 to the mixer's 0..128, rounding to the nearest step: 0.5 gives 64 and 0.3 (38.4)
  // gives 38.
  static int ToMixer(float v) { return int(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME + 0.5f); }

  int ChannelOf(int voice) const {
    // 0 marks a channel without an owner, so searching for it would wrongly find an unused
    // channel.
    if (voice <= 0) return -1;
    for (size_t i = 0; i < owners_.size(); ++i)
      if (owners_[i] == voice) return int(i);
    return -1;
  }

  Mix_Chunk* ChunkOf(const std::shared_ptr<AudioClip>& clip) {
    auto it = chunks_.find(clip.get());
    if (it != chunks_.end()) return it->second.chunk;
    Mix_Chunk* chunk = Mix_LoadWAV(clip->path().c_str());
    if (!chunk) Log::Error("Audio clip '" + clip->name() + "' cannot be played: " + Mix_GetError());
    // A failed load is stored as null, so it is logged once and not tried again for this clip.
    // Holding the clip keeps its address from being reused by another clip, which would then find
    // the wrong chunk. Entries stay until the device is destroyed.
    chunks_[clip.get()] = {clip, chunk};
    return chunk;
  }

  std::map<const AudioClip*, Entry> chunks_;
  std::vector<int> owners_;  // voice id per mixer channel
  int nextId_ = 1;
  bool opened_ = false;
};

}  // namespace

std::unique_ptr<AudioDevice> OpenMixerDevice(std::string* error) {
  auto device = std::make_unique<MixerAudioDevice>();
  // Open writes its reason without checking the pointer, so a local string takes it and `error`
  // may be null.
  std::string reason;
  if (!device->Open(&reason)) {
    if (error) *error = reason;
    return nullptr;
  }
  return device;
}

}  // namespace engine
