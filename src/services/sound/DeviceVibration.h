#pragma once
// The device's vibrations in their three fixed patterns. On desktop the engine
// records each one and shakes the screen briefly. The switch is the caller's.
#include "services/sound/Vibration.h"

class DeviceVibration {
 public:
  static void HandheldVibrate();  // the device's standard vibration
  static void PeekVibration();    // 50 ms
  static void PopVibration();     // 200 ms
  static void NopeVibration();    // nothing

  static constexpr int kPeekMilliseconds = 50;
  static constexpr int kPopMilliseconds = 200;
};

// The game's vibrations (Provided<Vibration>) on the device's patterns.
class DeviceVibrations : public Vibration {
 public:
  void Peek() override { DeviceVibration::PeekVibration(); }
  void Pop() override { DeviceVibration::PopVibration(); }
  void Handheld() override { DeviceVibration::HandheldVibrate(); }
};
