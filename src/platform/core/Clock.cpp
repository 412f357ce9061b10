/*
 * Gives the local date and time, either from the system or as a fixed start plus the unscaled
 * engine time passed since. The fixed start belongs to the current engine; without an engine
 * SetFixed does nothing and Now reads the system clock.
 */
#include "platform/core/Clock.h"

#include <cstdio>
#include <ctime>
#include <memory>

#include "platform/core/Engine.h"
#include "platform/core/Format.h"

namespace engine {

namespace {
struct FixedClock {
  std::optional<LocalDateTime> start;
  double startedAt = 0;  // unscaled engine time when it was fixed
};

FixedClock* Fixed() {
  if (!Engine::HasCurrent()) return nullptr;
  return &Engine::Current().instances().Own<FixedClock>([] { return std::make_unique<FixedClock>(); });
}

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

// The month must be 1 to 12, as it indexes the table.
int DaysIn(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return month == 2 && IsLeap(year) ? 29 : days[month - 1];
}

LocalDateTime FromTm(const std::tm& tm) {
  return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

// The wall-clock moment `seconds` after `t` (calendar arithmetic only, no time zone).
LocalDateTime Advance(const LocalDateTime& t, long long seconds) {
  std::tm tm{};
  tm.tm_year = t.year - 1900;
  tm.tm_mon = t.month - 1;
  tm.tm_mday = t.day;
  tm.tm_hour = t.hour;
  tm.tm_min = t.minute;
  tm.tm_sec = t.second;
  // timegm and gmtime_r treat the fields as UTC, so daylight saving does not shift the result:
  // 2024-12-31 23:59:30 plus 45 seconds gives 2025-01-01 00:00:15.
  std::time_t base = timegm(&tm);
  std::time_t moved = base + std::time_t(seconds);
  std::tm out{};
  gmtime_r(&moved, &out);
  return FromTm(out);
}
}  // namespace

LocalDateTime Clock::Now() {
  if (FixedClock* f = Fixed(); f && f->start) {
    // The cast drops fractions: 2.9 seconds after the start the clock reads 2 seconds on.
    return Advance(*f->start, (long long)(Time::unscaledTime() - f->startedAt));
  }
  std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  return FromTm(tm);
}

void Clock::SetFixed(std::optional<LocalDateTime> start) {
  if (FixedClock* f = Fixed()) {
    f->start = start;
    f->startedAt = Time::unscaledTime();
  }
}

std::optional<LocalDateTime> Clock::Parse(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0;
  char tail = 0;
  if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != ' ' || text[13] != ':') return std::nullopt;
  // sscanf alone would accept signs and leading spaces within a field, so each digit position is
  // checked first.
  for (size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15}) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
  }
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5) return std::nullopt;
  // The month is tested before DaysIn uses it, so this order matters. "2024-02-29 08:05" passes
  // and "2023-02-29 08:05" is refused.
  if (y < 1970 || mo < 1 || mo > 12 || d < 1 || d > DaysIn(y, mo) || h > 23 || mi > 59) return std::nullopt;
  return LocalDateTime{y, mo, d, h, mi, 0};
}

std::string Clock::ToText(const LocalDateTime& t) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute,
                t.second);
  return buf;
}

}  // namespace engine
