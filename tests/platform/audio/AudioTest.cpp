/*
 * Checks clips, sources and the audio system on a silent device, with time passing by engine
 * frames. The fixture writes short silent WAV files to a temporary folder, and the tests load them
 * as shared clips and play them through one source. What a source starts is also entered in the
 * system's history, which lets the tests count plays after the sound has ended. Frames last 1/60
 * s, so the 0.5 s clip is still playing after 29 of them and over after 31.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "fixtures/TestSupport.h"
#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioSystem.h"

using namespace engine;
using testing_support::EngineTest;
using testing_support::LogCapture;

namespace {

namespace fs = std::filesystem;

// WAV numbers are little-endian, while these helpers write the machine's own byte order, so they
// rely on a little-endian machine.
void Put32(std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<const char*>(&v), 4); }
void Put16(std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<const char*>(&v), 2); }

// A silent 16-bit mono WAV of `seconds`.
void WriteWav(const fs::path& path, float seconds, int rate = 44100) {
  // Half a second at 44100 gives 22050 frames, and at two bytes each 44100 bytes of sound.
  uint32_t frames = uint32_t(seconds * float(rate));
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  // The RIFF size leaves out its own first 8 bytes: 36 bytes of remaining header plus the data.
  Put32(o, 36 + frames * 2);
  o.write("WAVEfmt ", 8);
  // The format block is 16 bytes long: type 1 for PCM, one channel, the rate, the bytes per second
  // (88200 at 44100), two bytes per frame and 16 bits per sample.
  Put32(o, 16);
  Put16(o, 1);
  Put16(o, 1);
  Put32(o, uint32_t(rate));
  Put32(o, uint32_t(rate) * 2);
  Put16(o, 2);
  Put16(o, 16);
  o.write("data", 4);
  Put32(o, frames * 2);
  std::string zeros(frames * 2, '\0');
  o.write(zeros.data(), std::streamsize(zeros.size()));
}

class AudioTest : public EngineTest {
 protected:
  AudioTest() {
    // The process number keeps test programs that run at the same time out of each other's
    // folders.
    dir = fs::temp_directory_path() / ("tbm_audio_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    WriteWav(dir / "half.wav", 0.5f);
    WriteWav(dir / "beep.wav", 0.25f);
    // The folder has the same name for every test in this process, so a clip kept from an earlier
    // test could be handed out for the same path.
    AudioClip::ForgetLoaded();
    source = Make("Speaker")->AddComponent<AudioSource>();
  }
  ~AudioTest() override { fs::remove_all(dir); }
  std::shared_ptr<AudioClip> Clip(const char* name) { return AudioClip::Load((dir / name).string()); }
  fs::path dir;
  AudioSource* source;
};

TEST_F(AudioTest, HeadlessRunsUseTheSilentDevice) { EXPECT_TRUE(AudioSystem::Get().silent()); }

TEST_F(AudioTest, ClipLengthAndSharing) {
  auto clip = Clip("half.wav");
  ASSERT_NE(clip, nullptr);
  EXPECT_NEAR(clip->length(), 0.5f, 1e-4);
  EXPECT_EQ(clip->frequency(), 44100);
  EXPECT_EQ(clip->channels(), 1);
  EXPECT_EQ(clip->name(), "half");
  EXPECT_EQ(Clip("half.wav"), clip);  // loaded once
}

TEST_F(AudioTest, PlaysUntilTheClipEnds) {
  source->clip = Clip("half.wav");
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  Frames(15);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25f, 1e-4);
  Frames(14);
  EXPECT_TRUE(source->isPlaying());
  Frames(2);  // past 0.5 s
  EXPECT_FALSE(source->isPlaying());
  ASSERT_EQ(AudioSystem::Get().historyCount(), 1u);
  EXPECT_EQ(AudioSystem::Get().History(0).clip->name(), "half");
}

TEST_F(AudioTest, LoopPlaysOnUntilStopped) {
  source->clip = Clip("beep.wav");
  source->loop = true;
  source->Play();
  Frames(60);
  EXPECT_TRUE(source->isPlaying());
  // One second is four lengths of this clip, so the position must have wrapped round.
  EXPECT_LT(source->time(), 0.25f);
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayAgainRestarts) {
  source->clip = Clip("half.wav");
  source->Play();
  Frames(20);
  source->Play();
  EXPECT_NEAR(source->time(), 0.0f, 1e-6);
  // 40 frames in all are 0.67 s, longer than the clip, so it can still be playing only if the
  // second Play began at zero.
  Frames(20);
  EXPECT_TRUE(source->isPlaying());  // 0.33 s into the second play
  EXPECT_EQ(AudioSystem::Get().CountPlayed("half"), 2);
}

TEST_F(AudioTest, MutedSoundPlaysSilentlyAndEndsOnTime) {
  source->clip = Clip("half.wav");
  // Muting brings the volume to 0 but does not hold the sound back. It still runs for its 0.5 s,
  // even though the mute is lifted on the way.
  source->SetMute(true);
  source->Play();
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Get().History(0).volume, 0.0f);
  source->SetMute(false);
  source->SetVolume(0.4f);
  EXPECT_FLOAT_EQ(source->volume(), 0.4f);
  Frames(31);
  EXPECT_FALSE(source->isPlaying());
  source->SetVolume(7.0f);  // clamped
  EXPECT_FLOAT_EQ(source->volume(), 1.0f);
}

TEST_F(AudioTest, OneShotsPlayOverTheMainSound) {
  auto beep = Clip("beep.wav");
  // One-shots need no clip on the source, and two can sound together. The source counts as playing
  // while one of them does.
  source->PlayOneShot(beep, 0.5f);
  source->PlayOneShot(beep);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Get().device().PlayingCount(), 2);
  Frames(16);
  EXPECT_FALSE(source->isPlaying());
  source->PlayOneShot(beep);
  // Stop ends one-shots too, and the stopped one still counts as played, which makes three.
  source->Stop();
  EXPECT_FALSE(source->isPlaying());
  EXPECT_EQ(AudioSystem::Get().CountPlayed("beep"), 3);
}

TEST_F(AudioTest, DisablingTheSourceStopsIt) {
  source->clip = Clip("half.wav");
  source->loop = true;
  source->Play();
  source->gameObject().SetActive(false);
  EXPECT_FALSE(source->isPlaying());
  LogCapture log;
  source->Play();  // inactive: nothing
  EXPECT_FALSE(source->isPlaying());
  EXPECT_TRUE(log.Has("not active"));
}

TEST_F(AudioTest, MissingOrBrokenClipLogsAndPlaysNothing) {
  // Each temporary stream closes at the end of its statement, so the files are complete before
  // they are loaded.
  std::ofstream(dir / "broken.wav") << "not a sound";
  std::ofstream(dir / "broken.ogg") << "not a sound either";
  std::ofstream(dir / "notes.txt") << "hello";
  struct Case {
    const char* file;
    const char* message;
  } cases[] = {{"missing.wav", "does not exist"},
               {"broken.wav", "cannot be read"},
               {"broken.ogg", "not a readable OGG"},
               {"notes.txt", "neither WAV nor OGG"}};
  for (const Case& c : cases) {
    LogCapture log;
    // A failed SetClip leaves the source without a clip, so the Play that follows logs a complaint
    // and adds nothing to the history.
    EXPECT_FALSE(source->SetClip((dir / c.file).string())) << c.file;
    EXPECT_EQ(source->clip, nullptr);
    EXPECT_EQ(log.Count(LogLevel::Error, c.message), 1) << c.file;
    source->Play();
    EXPECT_TRUE(log.Has("has no clip"));
    EXPECT_FALSE(source->isPlaying());
  }
  EXPECT_EQ(AudioSystem::Get().historyCount(), 0u);
}

TEST_F(AudioTest, SoundsHoldWhileTheApplicationIsPaused) {
  source->clip = Clip("half.wav");
  source->Play();
  Frames(15);
  engine().SetApplicationPaused(true);
  // A full second passes, far more than the 0.25 s left in the clip, so the sound survives only if
  // its clock stands still.
  Frames(60);
  EXPECT_TRUE(source->isPlaying());
  EXPECT_NEAR(source->time(), 0.25f, 1e-4);
  engine().SetApplicationPaused(false);
  Frames(16);
  EXPECT_FALSE(source->isPlaying());
}

TEST_F(AudioTest, PlayOnAwakeStartsWhenActive) {
  GameObject* o = Make("Music");
  // Inactive until the clip and the flag are set, because the start happens on activation.
  o->SetActive(false);
  auto* music = o->AddComponent<AudioSource>();
  music->clip = Clip("beep.wav");
  music->playOnAwake = true;
  EXPECT_FALSE(music->isPlaying());
  o->SetActive(true);
  EXPECT_TRUE(music->isPlaying());
}

}  // namespace
