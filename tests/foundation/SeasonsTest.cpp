// The Christmas and Valentine days at their edges.
#include <gtest/gtest.h>

#include "foundation/Seasons.h"

namespace {

// The Christmas days run from 2 December to 29 January, across the turn of the year, and the
// Valentine days from 1 to 28 February. The gaps belong to neither: 30 and 31 January, and 29
// February in the leap year 2028.
TEST(SeasonsTest, ChristmasAndValentineDaysAtTheirBoundaries) {
  struct Case {
    int year, month, day;
    bool christmas, valentine;
  } cases[] = {
      {2026, 12, 1, false, false}, {2026, 12, 2, true, false},  {2026, 12, 31, true, false},
      {2027, 1, 1, true, false},   {2027, 1, 29, true, false},  {2027, 1, 30, false, false},
      {2027, 1, 31, false, false}, {2027, 2, 1, false, true},   {2027, 2, 14, false, true},
      {2027, 2, 28, false, true},  {2028, 2, 29, false, false}, {2027, 3, 1, false, false},
      {2027, 11, 30, false, false},
  };
  for (const Case& c : cases) {
    // Noon throughout, so only the date decides.
    engine::LocalDateTime d{c.year, c.month, c.day, 12, 0, 0};
    EXPECT_EQ(Seasons::IsCristmassDays(d), c.christmas) << c.year << "-" << c.month << "-" << c.day;
    EXPECT_EQ(Seasons::IsValentineDays(d), c.valentine) << c.year << "-" << c.month << "-" << c.day;
  }
}

}  // namespace
