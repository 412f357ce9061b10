#pragma once
// Frame time of the current engine. Scaled time stops when timeScale is 0;
// unscaled and real time go on.
#include <cstdint>

namespace engine {

class Time {
 public:
  static float deltaTime();
  static float unscaledDeltaTime();
  static float time();
  static double timeAsDouble();
  static float unscaledTime();
  static float realtimeSinceStartup();
  static double realtimeAsDouble();
  static float timeScale();
  static void SetTimeScale(float scale);
  static int64_t frameCount();
  static float fixedDeltaTime();
  static void SetFixedDeltaTime(float step);
  static int targetFrameRate();
  static void SetTargetFrameRate(int fps);
};

struct TimeState {
  double deltaTime = 0;
  double unscaledDeltaTime = 0;
  double time = 0;
  double unscaledTime = 0;
  double realtime = 0;
  double timeScale = 1;
  int64_t frameCount = 0;
  double fixedDeltaTime = 0.02;
  int targetFrameRate = 60;
};

}  // namespace engine
