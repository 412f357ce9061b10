#pragma once
// The device's local date and time, as the game reads it (seasonal pictures and
// music). A run may fix the moment it starts at (tests, screenshots): the clock
// then starts there and goes on with the engine's unscaled time.
#include <optional>
#include <string>

namespace engine {

struct LocalDateTime {
  int year = 1970;
  int month = 1;  // 1..12
  int day = 1;    // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  bool operator==(const LocalDateTime&) const = default;
};

class Clock {
 public:
  // Now, on the device's local clock or from the fixed start.
  static LocalDateTime Now();
  // From now on the current engine's clock reads `start`, going on with unscaled time;
  // nullopt gives the device's clock back.
  static void SetFixed(std::optional<LocalDateTime> start);
  // "YYYY-MM-DD HH:MM" (a real calendar date, 24-hour time), or nullopt.
  static std::optional<LocalDateTime> Parse(const std::string& text);
  static std::string ToText(const LocalDateTime& t);  // "YYYY-MM-DD HH:MM:SS"
};

}  // namespace engine
