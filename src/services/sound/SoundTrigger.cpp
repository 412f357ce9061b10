/*
 * Listens to the switch between enable and disable, and applies the mute once on enabling because
 * changes made in between were not heard.
 */
#include "services/sound/SoundTrigger.h"

#include "services/sound/SoundSwitch.h"

void SoundTrigger::OnEnable() {
  subscription_ = SoundSwitch::Of().changed.Subscribe([this] { UpdateMute(); }, this);
  UpdateMute();
}

void SoundTrigger::OnDisable() {
  SoundSwitch::Of().changed.Unsubscribe(subscription_);
  subscription_ = 0;
}

void SoundTrigger::UpdateMute() {
  engine::AudioSource* source = _audioSource.Get();
  if (!source) source = GetComponent<engine::AudioSource>();
  if (source) source->SetMute(!SoundSwitch::IsOn());
}
