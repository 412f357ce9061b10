/*
 * Finds or reads the facts about a sound file (name, full path, length, rate, channels) and shares
 * one clip object among its users. Load asks the current engine's map of strong pointers first, by
 * the path as given, then a process-wide map of weak pointers, by normalized full path, and only
 * then lets Decode open the file. Each map has its own mutex, and the two are not held together.
 * No samples are kept here.
 */
#include "platform/audio/AudioClip.h"

#include <SDL2/SDL.h>

#include <filesystem>
#include <map>
#include <mutex>

#define STB_VORBIS_HEADER_ONLY
#include <stb_vorbis.h>

#include "platform/core/Application.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"

namespace engine {

namespace {

// Guards the map returned by Cache. Its weak pointers find a clip while someone still uses it but
// do not keep it alive.
std::mutex g_mutex;
std::map<std::string, std::weak_ptr<AudioClip>>& Cache() {
  static std::map<std::string, std::weak_ptr<AudioClip>> cache;
  return cache;
}

// Clips an engine has loaded, by the path asked for, kept while it runs: an effect
// made again and again (a weapon's sound) finds its clip without touching the disk.
struct KeptClips {
  std::mutex mutex;
  std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> byPath;
};
// Null when no engine is current; Load then relies on the weak map alone.
KeptClips* Kept() {
  if (!Engine::HasCurrent()) return nullptr;
  return &Engine::Current().instances().Own<KeptClips>([] { return std::make_unique<KeptClips>(); });
}

std::string Lower(std::string s) {
  // The cast matters: tolower is undefined for negative values, which a plain char can hold for
  // non-ASCII bytes.
  for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Reads the header and sample count only as far as the decoders need; the device decodes again to play.
std::shared_ptr<AudioClip> Decode(const std::filesystem::path& full, const std::string& shown) {
  std::string ext = Lower(full.extension().string());
  std::string name = full.stem().string();
  if (ext == ".wav") {
    SDL_AudioSpec spec;
    Uint8* buffer = nullptr;
    Uint32 bytes = 0;
    if (!SDL_LoadWAV(full.string().c_str(), &spec, &buffer, &bytes)) {
      Log::Error("Audio clip '" + shown + "' cannot be read: " + SDL_GetError());
      return nullptr;
    }
    // Only the format and the byte count are needed from here on, so the samples go at once.
    SDL_FreeWAV(buffer);
    int frameBytes = int(SDL_AUDIO_BITSIZE(spec.format) / 8) * spec.channels;
    if (spec.freq <= 0 || frameBytes <= 0) {
      Log::Error("Audio clip '" + shown + "' has no usable format");
      return nullptr;
    }
    // The integer division drops an incomplete last frame. For example, 16-bit stereo has 4 bytes
    // per frame, so 176400 bytes at 44100 Hz are 44100 frames, or 1 second.
    float length = float(bytes / Uint32(frameBytes)) / float(spec.freq);
    return std::make_shared<AudioClip>(name, full.string(), length, spec.freq, spec.channels);
  }
  if (ext == ".ogg") {
    int error = 0;
    stb_vorbis* v = stb_vorbis_open_filename(full.string().c_str(), &error, nullptr);
    if (!v) {
      Log::Error("Audio clip '" + shown + "' is not a readable OGG Vorbis file (error " + std::to_string(error) + ")");
      return nullptr;
    }
    stb_vorbis_info info = stb_vorbis_get_info(v);
    float length = stb_vorbis_stream_length_in_seconds(v);
    stb_vorbis_close(v);
    return std::make_shared<AudioClip>(name, full.string(), length, int(info.sample_rate), info.channels);
  }
  Log::Error("Audio clip '" + shown + "' is neither WAV nor OGG");
  return nullptr;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  namespace fs = std::filesystem;
  if (path.empty()) {
    Log::Error("Audio clip: no path given");
    return nullptr;
  }
  KeptClips* kept = Kept();
  if (kept) {
    std::lock_guard lock(kept->mutex);
    if (auto it = kept->byPath.find(path); it != kept->byPath.end()) return it->second;
  }
  fs::path full = fs::path(path).is_absolute() ? fs::path(path) : fs::path(Application::assetsPath()) / path;
  // Normalizing lets "sounds/../sounds/a.wav" and "sounds/a.wav" share an entry. It works on the
  // text alone and does not resolve symbolic links.
  std::string key = full.lexically_normal().string();
  {
    std::lock_guard lock(g_mutex);
    if (auto it = Cache().find(key); it != Cache().end())
      if (auto clip = it->second.lock()) return clip;
  }
  std::error_code ec;
  // The error code overload returns false instead of throwing. Failures are not remembered, so a
  // later call tries the disk again.
  if (!fs::is_regular_file(full, ec)) {
    Log::Error("Audio clip '" + path + "' does not exist");
    return nullptr;
  }
  auto clip = Decode(full, path);
  if (clip) {
    std::lock_guard lock(g_mutex);
    // Assigning, not inserting, replaces an entry whose clip has expired.
    Cache()[key] = clip;
  }
  if (clip && kept) {
    std::lock_guard lock(kept->mutex);
    kept->byPath.emplace(path, clip);
  }
  return clip;
}

// Empties the process-wide map and the kept map of the current engine only. The next Load of a
// path reads its file again.
void AudioClip::ForgetLoaded() {
  {
    std::lock_guard lock(g_mutex);
    Cache().clear();
  }
  if (KeptClips* kept = Kept()) {
    std::lock_guard lock(kept->mutex);
    kept->byPath.clear();
  }
}

}  // namespace engine
