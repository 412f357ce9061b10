// The local date and time the game reads, fixed by a run and going on from there.
#include "fixtures/TestSupport.h"
#include "platform/core/Clock.h"

using namespace engine;

namespace {

TEST(ClockTest, ReadsOnlyRealDatesInItsOneForm) {
  struct Case {
    const char* text;
    bool ok;
  } cases[] = {
      {"2026-12-24 18:30", true}, {"2028-02-29 00:00", true},  {"2027-02-29 00:00", false},
      {"2026-04-31 10:00", false}, {"2026-13-01 10:00", false}, {"2026-00-10 10:00", false},
      {"2026-12-24 24:00", false}, {"2026-12-24 23:60", false}, {"2026-12-24T18:30", false},
      {"2026-12-24 18:30:00", false}, {"26-12-24 18:30", false}, {"2026-1a-24 18:30", false},
      {"", false},                 {"2026-12-24 8:30 ", false},
  };
  // 29 February passes in 2028, a leap year, and fails in 2027. The last text has the 16
  // characters of the right form, so checking the length alone would let it through.
  for (const Case& c : cases) EXPECT_EQ(Clock::Parse(c.text).has_value(), c.ok) << c.text;
  EXPECT_EQ(Clock::Parse("2026-12-24 18:30"), (LocalDateTime{2026, 12, 24, 18, 30, 0}));
}

class FixedClockTest : public testing_support::EngineTest {};

TEST_F(FixedClockTest, AFixedStartGoesOnWithTheEngineThroughMidnightAndTheYearsEnd) {
  Clock::SetFixed(Clock::Parse("2026-12-31 23:59"));
  EXPECT_EQ(Clock::ToText(Clock::Now()), "2026-12-31 23:59:00");
  // At 60 frames a second, 3660 frames are 61 seconds: 23:59:00 becomes 00:00:01 of the next day,
  // here also the next month and year.
  Frames(60 * 61);  // 61 seconds
  EXPECT_EQ(Clock::ToText(Clock::Now()), "2027-01-01 00:00:01");
  Clock::SetFixed(std::nullopt);
  EXPECT_GE(Clock::Now().year, 2024);  // the device's clock again
}

TEST(ClockTest, EachEngineStartsWithTheDevicesClock) {
  {
    // The fixed time is shared state behind static calls. The scope ends the first engine so that
    // the second shows it was not carried over.
    Engine first;
    Clock::SetFixed(Clock::Parse("2001-02-03 04:05"));
    EXPECT_EQ(Clock::Now().year, 2001);
  }
  Engine second;
  EXPECT_NE(Clock::Now().year, 2001);
}

}  // namespace
