#pragma once
// Puts an audio source under the sound switch: muted exactly while the stored
// "sound" is "off". It follows the switch while active and catches up when it
// becomes active again.
#include "platform/Engine.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Fields.h"

class SoundTrigger : public engine::Component {
 public:
  engine::Ref<engine::AudioSource> _audioSource;  // this object's source when not set

  void OnEnable() override;
  void OnDisable() override;

  static void Describe(engine::Fields<SoundTrigger>& f) { f.Field("_audioSource", &SoundTrigger::_audioSource); }

 private:
  void UpdateMute();
  int subscription_ = 0;
};
