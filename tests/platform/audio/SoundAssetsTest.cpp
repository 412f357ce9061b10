// The committed sounds: the generator's format and loudness rules hold for every file.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <vector>

#include "fixtures/TestSupport.h"
#include "platform/audio/AudioClip.h"

namespace {

namespace fs = std::filesystem;

struct Wav {
  uint16_t format = 0, channels = 0, bits = 0;
  uint32_t rate = 0;
  std::vector<int16_t> samples;
};

// Walks the chunks until the sound data and skips those it does not know, so extra chunks before
// the data do no harm. If the format chunk does not come first, the fields stay 0 and the test's
// format checks fail.
bool ReadWav(const fs::path& path, Wav& out) {
  std::ifstream in(path, std::ios::binary);
  char riff[12];
  if (!in.read(riff, 12) || std::string(riff, 4) != "RIFF" || std::string(riff + 8, 4) != "WAVE") return false;
  char id[4];
  uint32_t size = 0;
  while (in.read(id, 4) && in.read(reinterpret_cast<char*>(&size), 4)) {
    std::string chunk(id, 4);
    if (chunk == "fmt ") {
      std::vector<char> fmt(size);
      in.read(fmt.data(), size);
      std::memcpy(&out.format, fmt.data(), 2);
      std::memcpy(&out.channels, fmt.data() + 2, 2);
      std::memcpy(&out.rate, fmt.data() + 4, 4);
      std::memcpy(&out.bits, fmt.data() + 14, 2);
    } else if (chunk == "data") {
      out.samples.resize(size / 2);
      in.read(reinterpret_cast<char*>(out.samples.data()), std::streamsize(size));
      // False when the file ends before the promised number of bytes.
      return bool(in);
    } else {
      in.seekg(size, std::ios::cur);
    }
  }
  return false;
}

TEST(SoundAssetsTest, EveryEffectAndTheTuneFollowTheRules) {
  fs::path dir = fs::path(engine::Application::DefaultAssetsPath()) / "sounds";
  const char* effects[] = {"throw", "hit", "ricochet", "bomb", "meow", "chew", "lick",
                           "coins", "tick", "alarm", "win", "lose", "chain_unlock", "wheel"};
  // The flag separates short effects, at most 1.5 s long, from the tune, which must last more than
  // 5 s.
  std::vector<std::pair<std::string, bool>> files;
  for (const char* e : effects) files.emplace_back(e, true);
  files.emplace_back("background", false);
  for (auto& [name, effect] : files) {
    Wav w;
    ASSERT_TRUE(ReadWav(dir / (name + ".wav"), w)) << name;
    EXPECT_EQ(w.format, 1) << name;
    EXPECT_EQ(w.channels, 1) << name;
    EXPECT_EQ(w.bits, 16) << name;
    EXPECT_EQ(w.rate, 44100u) << name;
    // Samples equal frames only because the sound is mono, as checked above.
    double seconds = double(w.samples.size()) / 44100.0;
    if (effect) {
      EXPECT_LE(seconds, 1.5) << name;
    } else {
      EXPECT_GT(seconds, 5.0) << name;
    }
    EXPECT_GT(seconds, 0.05) << name;
    int peak = 0;
    // Widened to int first, since -32768 has no positive partner in 16 bits.
    for (int16_t s : w.samples) peak = std::max(peak, std::abs(int(s)));
    // Loudness relative to full scale: a peak of about 23198 is 0.708 of 32768, which gives -3 dB.
    double dbfs = 20 * std::log10(peak / 32768.0);
    EXPECT_NEAR(dbfs, -3.0, 0.1) << name;
    // The engine reads the same length.
    auto clip = engine::AudioClip::Load((dir / (name + ".wav")).string());
    ASSERT_NE(clip, nullptr) << name;
    EXPECT_NEAR(clip->length(), seconds, 1e-3) << name;
  }
}

}  // namespace
