#pragma once
// A token bucket: `rate` per second, holding at most `burst`.
#include <algorithm>
#include <chrono>

namespace roomserver {

class RateLimit {
 public:
  using Clock = std::chrono::steady_clock;
  RateLimit(double rate, double burst, Clock::time_point now)
      : rate_(rate), burst_(burst), level_(burst), last_(now) {}

  // Takes `amount`; false when the bucket holds less.
  bool Take(double amount, Clock::time_point now) {
    double seconds = std::chrono::duration<double>(now - last_).count();
    last_ = now;
    level_ = std::min(burst_, level_ + seconds * rate_);
    if (level_ < amount) return false;
    level_ -= amount;
    return true;
  }

 private:
  double rate_, burst_, level_;
  Clock::time_point last_;
};

}  // namespace roomserver
