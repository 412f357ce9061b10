/*
 * Computes the reminder's moment by turning calendar dates into day numbers and back, so that
 * adding days crosses months and leap years without special cases. Target picks the moment,
 * SecondsUntil measures the way to it, and Later turns such a distance back into a date.
 */
#include "services/notifications/ReminderDelay.h"

#include <cstdint>

namespace reminder {

namespace {

constexpr int kSaturday = 6;
constexpr int kSaturdayHour = 13;

// Days since 1970-01-01 of a calendar date (proleptic Gregorian).
int64_t DaysFromCivil(int year, int month, int day) {
  // Counts the year from March, which puts the leap day last. 1970-01-01 becomes year 1969, era 4,
  // yoe 369, doy 306 and doe 135080; 4 * 146097 + 135080 - 719468 gives day 0.
  year -= month <= 2;
  const int64_t era = (year >= 0 ? year : year - 399) / 400;
  const int64_t yoe = year - era * 400;
  const int64_t doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

// The inverse of DaysFromCivil; the time of day is copied through unchanged.
engine::LocalDateTime CivilFromDays(int64_t z, const engine::LocalDateTime& timeOfDay) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  engine::LocalDateTime t = timeOfDay;
  t.day = int(doy - (153 * mp + 2) / 5 + 1);
  t.month = int(mp < 10 ? mp + 3 : mp - 9);
  t.year = int(yoe + era * 400 + (t.month <= 2));
  return t;
}

int64_t SecondsOf(const engine::LocalDateTime& t) {
  return DaysFromCivil(t.year, t.month, t.day) * 86400 + t.hour * 3600 + t.minute * 60 + t.second;
}

}  // namespace

int Weekday(const engine::LocalDateTime& date) {
  const int64_t days = DaysFromCivil(date.year, date.month, date.day);
  // The added 7 keeps days before 1970 from giving a negative result: day -1 gives (-1 + 7 + 4) %
  // 7 = 3, a Wednesday.
  return int(((days % 7) + 7 + 4) % 7);  // 1970-01-01 was a Thursday
}

engine::LocalDateTime Target(const engine::LocalDateTime& now) {
  const int today = Weekday(now);
  if (today == kSaturday && now.hour <= kSaturdayHour - 1) {
    engine::LocalDateTime t = now;
    t.hour = kSaturdayHour;
    t.minute = 0;
    t.second = 0;
    return t;
  }
  // Monday (1) gives 5 days and Sunday (0) gives 6; a Saturday from 13:00 on gives 13 - 6 = 7, not
  // 0.
  const int days = (today < kSaturday ? kSaturday : kSaturday + 7) - today;
  return CivilFromDays(DaysFromCivil(now.year, now.month, now.day) + days, now);
}

double SecondsUntil(const engine::LocalDateTime& now) { return double(SecondsOf(Target(now)) - SecondsOf(now)); }

engine::LocalDateTime Later(const engine::LocalDateTime& from, int64_t seconds) {
  int64_t total = SecondsOf(from) + seconds;
  // Rounds down for negative totals too: -1 gives day -1 and rest 86399, which is 23:59:59 on
  // 1969-12-31.
  int64_t days = total >= 0 ? total / 86400 : (total - 86399) / 86400;
  int64_t rest = total - days * 86400;
  engine::LocalDateTime t;
  t.hour = int(rest / 3600);
  t.minute = int(rest / 60 % 60);
  t.second = int(rest % 60);
  return CivilFromDays(days, t);
}

}  // namespace reminder
