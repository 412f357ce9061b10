/*
 * Tests month and day against fixed ranges, ignoring the year.
 */
#include "foundation/Seasons.h"

namespace Seasons {

bool IsCristmassDays(const engine::LocalDateTime& date) {
  // The range crosses the year end, so each side is tested separately; 30 January is already out.
  return (date.month == 12 && date.day > 1) || (date.month == 1 && date.day < 30);
}

bool IsValentineDays(const engine::LocalDateTime& date) { return date.month == 2 && date.day >= 1 && date.day <= 28; }

bool IsCristmassDays() { return IsCristmassDays(engine::Clock::Now()); }
bool IsValentineDays() { return IsValentineDays(engine::Clock::Now()); }

}  // namespace Seasons
