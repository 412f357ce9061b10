#pragma once
// When the weekly reminder comes: the coming Saturday at the same time of day
// (the Saturday after when today is Saturday), but 13:00 today on a Saturday
// morning up to 12:59. On the local clock.
#include <cstdint>

#include "platform/core/Clock.h"

namespace reminder {

// Sunday 0 to Saturday 6.
int Weekday(const engine::LocalDateTime& date);
// The reminder's moment, and the seconds from `now` to it.
engine::LocalDateTime Target(const engine::LocalDateTime& now);
double SecondsUntil(const engine::LocalDateTime& now);
// `seconds` after `from`, on the same clock.
engine::LocalDateTime Later(const engine::LocalDateTime& from, int64_t seconds);

}  // namespace reminder
