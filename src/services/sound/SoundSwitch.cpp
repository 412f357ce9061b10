/*
 * Reads the stored setting afresh at each query, and takes its listener list from the current
 * engine's instances, not from a global.
 */
#include "services/sound/SoundSwitch.h"

#include "platform/storage/StoredSettings.h"
#include "services/DeviceKeys.h"

SoundSwitch& SoundSwitch::Of() {
  return engine::Engine::Current().instances().Own<SoundSwitch>([] { return std::make_unique<SoundSwitch>(); });
}

bool SoundSwitch::IsOn() { return engine::StoredSettings::GetString(keys::kSound) != "off"; }

void SoundSwitch::Tell() {
  if (changed.HasSubscribers()) changed.Raise();
}
