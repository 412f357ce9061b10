// The sound manager's music and effects under the sound switch, muted sources,
// and the three vibrations under the vibration switch.
#include "fixtures/GameFixture.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/SceneManager.h"
#include "platform/device/Device.h"
#include "platform/storage/StoredSettings.h"
#include "services/sound/DeviceVibration.h"
#include "services/sound/SoundManager.h"
#include "services/sound/SoundTrigger.h"
#include "shell/player/SettingsManager.h"

using engine::AudioSource;
using engine::StoredSettings;
using testing_support::GameTest;
using testing_support::LogCapture;

namespace {

// Plays the Main scene on a chosen date and looks at the sources of the sound manager and the
// settings.
class SoundTest : public GameTest {
 protected:
  // A fresh run of the main scene on `month`/`day`.
  void StartOn(int month, int day) {
    // The restart drops the last scene, and the date is fixed before Main loads because the music
    // is decided when the scene starts.
    RestartWithAssets(engine::Application::DefaultAssetsPath());
    engine::Clock::SetFixed(engine::LocalDateTime{2026, month, day, 12, 0, 0});
    LoadMain();
  }
  // Looked up at each call, so after another StartOn it gives the new run's manager; do not keep
  // the reference across a restart.
  SoundManager& Sounds() { return *SoundManager::Instance(); }
  AudioSource& Music() { return *Sounds()._BGsourceAudio.Get(); }
};

TEST_F(SoundTest, TheSoundSwitchSilencesTheChristmasMusicAndEveryEffect) {
  StartOn(12, 24);
  ASSERT_NE(SoundManager::Instance(), nullptr);
  EXPECT_TRUE(Music().isPlaying());
  EXPECT_TRUE(Music().loop);
  EXPECT_FLOAT_EQ(Music().volume(), 0.4f);
  SettingsManager& settings = SettingsManager::Instance();
  AudioSource& hit = *Sounds()._foodHittingSound.Get();
  AudioSource& popup = *Sounds()._popupSound.Get();
  AudioSource& button = *settings.buttonSound.Get();

  LogCapture log;
  settings.TurnOffSound();
  // The music is silenced by its volume, while the effects are muted.
  EXPECT_FLOAT_EQ(Music().volume(), 0.0f);
  EXPECT_TRUE(hit.mute());
  Provided<GameSounds>::Get().PlayFoodHitting();
  Provided<GameSounds>::Get().PlayPopupSound();
  Provided<GameSounds>::Get().PlayLockChainSound();
  settings.PlayButtonSound();
  // The effect logs its line even when silent; exactly one shows that the call arrived and the
  // switch kept it quiet.
  EXPECT_EQ(log.Count(engine::LogLevel::Error, "Play foodHitting"), 1);
  for (AudioSource* s : {&hit, &popup, Sounds().lockChainSource.Get(), &button}) EXPECT_FALSE(s->isPlaying());

  settings.TurnOnSound();
  EXPECT_FLOAT_EQ(Music().volume(), 0.4f);
  EXPECT_FALSE(hit.mute());
  Provided<GameSounds>::Get().PlayFoodHitting();
  Provided<GameSounds>::Get().PlayScreenSound();
  settings.PlayButtonSound();
  for (AudioSource* s : {&hit, Sounds()._screenSound.Get(), &button}) EXPECT_TRUE(s->isPlaying());
}

TEST_F(SoundTest, TheMusicPlaysOnlyOnTheChristmasDays) {
  struct Case {
    int month, day;
    // The days on both sides of each border: music from 2 December through 29 January, across the
    // new year.
    bool music;
  } cases[] = {{12, 1, false}, {12, 2, true}, {1, 29, true}, {1, 30, false}, {7, 1, false}};
  for (const Case& c : cases) {
    // The round before left its switch state stored; without this the next start would read it
    // instead of the default.
    StoredSettings::DeleteKey("sound");
    StartOn(c.month, c.day);
    EXPECT_EQ(Music().isPlaying(), c.music) << c.month << "/" << c.day;
    float before = Music().volume();
    SettingsManager::Instance().TurnOffSound();
    EXPECT_FLOAT_EQ(Music().volume(), 0.0f);
    SettingsManager::Instance().TurnOnSound();
    // Outside the Christmas days nothing raises it again: no music plays anyway.
    EXPECT_FLOAT_EQ(Music().volume(), c.music ? 0.4f : 0.0f) << c.month << "/" << c.day << " from " << before;
  }
}

TEST_F(SoundTest, AStartWithTheSoundOffKeepsTheMusicSilent) {
  // Stored before the start, and the setting outlasts the restart in StartOn.
  StoredSettings::SetString("sound", "off");
  StartOn(12, 24);
  // The music runs at volume 0, so turning the sound on needs only to raise the volume.
  EXPECT_TRUE(Music().isPlaying());
  EXPECT_FLOAT_EQ(Music().volume(), 0.0f);
  EXPECT_TRUE(Sounds()._foodHittingSound->mute());
}

TEST_F(SoundTest, AMutedSourceFollowsTheSwitchAtOnceAndCatchesUpWhenEnabled) {
  StartOn(7, 1);
  engine::GameObject* o = engine::GameObject::Create("Wheel sound");
  auto* source = o->AddComponent<AudioSource>();
  // Added beside the source; this is what makes it follow the switch.
  o->AddComponent<SoundTrigger>();
  SettingsManager& settings = SettingsManager::Instance();
  EXPECT_FALSE(source->mute());
  settings.TurnOffSound();
  EXPECT_TRUE(source->mute());
  // While inactive the object misses the switch's update and reads the setting again when it is
  // enabled.
  o->SetActive(false);
  settings.TurnOnSound();
  EXPECT_TRUE(source->mute());  // inactive: keeps its last state
  o->SetActive(true);
  EXPECT_FALSE(source->mute());
  // The settings screen writes the key itself and then asks for the update.
  StoredSettings::SetString("sound", "off");
  // Writing the key alone changes no source; this call passes the new value on.
  settings.UpdateSound();
  EXPECT_TRUE(source->mute());
  StoredSettings::SetString("sound", "maybe");  // only "off" mutes
  settings.UpdateSound();
  EXPECT_FALSE(source->mute());
}

TEST_F(SoundTest, OneSoundManagerServesTheWholeRun) {
  StartOn(12, 24);
  SoundManager* first = SoundManager::Instance();
  // Loads Main a second time in the same run: the first manager must stay, its music still
  // playing, and no second one may remain.
  ASSERT_TRUE(engine::SceneManager::LoadScene("Main"));
  Frames(2);
  EXPECT_EQ(SoundManager::Instance(), first);
  EXPECT_EQ(engine().FindObjectsOfType<SoundManager>(true).size(), 1u);
  EXPECT_TRUE(Music().isPlaying());
  // The cast compares addresses as the same base type, so it holds even if that part sits
  // elsewhere in the object.
  EXPECT_EQ(&Provided<GameSounds>::Get(), static_cast<GameSounds*>(first));
}

TEST_F(SoundTest, VibrationsComeInThreePatternsUnderTheSwitch) {
  StartOn(7, 1);
  std::vector<float> shakes;
  // The hook holds a reference to the local list, so it must be removed before the test ends, as
  // the last line does.
  engine::Device::SetScreenShakeHook([&](float seconds, float) { shakes.push_back(seconds); });
  // Drops vibrations recorded earlier, so the indexes below start at this test's first one.
  engine::Device::ClearVibrations();
  SettingsManager& settings = SettingsManager::Instance();
  settings.PlayPeekVibration();
  settings.PlayPopVibration();
  settings.PlayHandheldVibration();
  DeviceVibration::NopeVibration();
  settings.bombIsVibrating = true;
  settings.PlayPeekVibration();  // dropped while a bomb vibrates
  // Lowered before the switch is tried; otherwise the next peek would be dropped because of the
  // bomb and prove nothing about the switch.
  settings.bombIsVibrating = false;
  settings.TurnOffVibration();
  settings.PlayPeekVibration();
  settings.PlayPopVibration();
  settings.PlayBombExplosion();
  const auto& v = engine::Device::vibrations();
  // The dropped calls must add nothing: only the three from before the bomb flag remain.
  ASSERT_EQ(v.size(), 3u);
  EXPECT_EQ(v[0].milliseconds, 50);
  EXPECT_EQ(v[1].milliseconds, 200);
  EXPECT_TRUE(v[2].standard);
  // Shakes are in seconds where vibrations are in milliseconds: 50 ms gives 0.05 and 200 ms gives
  // 0.2.
  EXPECT_EQ(shakes, (std::vector<float>{0.05f, 0.2f, 0.4f}));
  engine::Device::SetScreenShakeHook(nullptr);
}

}  // namespace
