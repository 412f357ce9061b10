#pragma once
// A wait kept in a component's own fields instead of a routine (no frame to make):
// due exactly when WaitForSeconds(seconds) started now would resume.
#include <cstdint>

#include "platform/core/Time.h"

namespace engine {

// Waits compare times that were summed from frame steps; allow for rounding.
inline constexpr double kWaitTimeEpsilon = 1e-6;

class Countdown {
 public:
  void Start(float seconds) {
    until_ = Time::timeAsDouble() + seconds;
    startedAt_ = Time::frameCount();
    running_ = true;
  }
  void Stop() { running_ = false; }
  bool running() const { return running_; }
  // Running, in a later frame than its start, and its scaled time reached.
  bool Due() const {
    return running_ && Time::frameCount() > startedAt_ && Time::timeAsDouble() + kWaitTimeEpsilon >= until_;
  }

 private:
  double until_ = 0;
  int64_t startedAt_ = 0;
  bool running_ = false;
};

}  // namespace engine
