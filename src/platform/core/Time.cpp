/*
 * Gives static access to the TimeState of the current engine, or to a shared fallback when there
 * is none. The values are kept as doubles and mostly handed out as floats; the AsDouble getters
 * keep full precision for comparing wait deadlines.
 */
#include "platform/core/Time.h"

#include <cmath>

#include "platform/core/Engine.h"

namespace engine {

namespace {
TimeState& T() {
  static TimeState none;  // read outside any engine: all zero
  return Engine::HasCurrent() ? Engine::Current().TimeData() : none;
}
}  // namespace

float Time::deltaTime() { return float(T().deltaTime); }
float Time::unscaledDeltaTime() { return float(T().unscaledDeltaTime); }
float Time::time() { return float(T().time); }
double Time::timeAsDouble() { return T().time; }
float Time::unscaledTime() { return float(T().unscaledTime); }
float Time::realtimeSinceStartup() { return float(T().realtime); }
double Time::realtimeAsDouble() { return T().realtime; }
float Time::timeScale() { return float(T().timeScale); }
void Time::SetTimeScale(float scale) {
  // NaN, infinite and negative scales all become 0, which freezes scaled time.
  if (!std::isfinite(scale) || scale < 0) scale = 0;
  T().timeScale = scale;
}
int64_t Time::frameCount() { return T().frameCount; }
float Time::fixedDeltaTime() { return float(T().fixedDeltaTime); }
void Time::SetFixedDeltaTime(float step) {
  // Unlike the time scale, a bad step is ignored and the previous one stays.
  if (std::isfinite(step) && step >= 0.0001f) T().fixedDeltaTime = step;
}
int Time::targetFrameRate() { return T().targetFrameRate; }
void Time::SetTargetFrameRate(int fps) { T().targetFrameRate = fps; }

}  // namespace engine
