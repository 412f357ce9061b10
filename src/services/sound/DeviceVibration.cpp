/*
 * Maps the named patterns to engine vibrate calls, two with a fixed length; the Nope one does
 * nothing.
 */
#include "services/sound/DeviceVibration.h"

#include "platform/device/Device.h"

void DeviceVibration::HandheldVibrate() { engine::Device::Vibrate(); }
void DeviceVibration::PeekVibration() { engine::Device::Vibrate(kPeekMilliseconds); }
void DeviceVibration::PopVibration() { engine::Device::Vibrate(kPopMilliseconds); }
void DeviceVibration::NopeVibration() {}
