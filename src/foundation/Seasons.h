#pragma once
// The game's two seasons, on the device's local date (engine::Clock): Christmas
// days from 2 December to 29 January, Valentine days from 1 to 28 February.
// Wherever both matter, Christmas is asked first.
#include "platform/core/Clock.h"

namespace Seasons {

bool IsCristmassDays(const engine::LocalDateTime& date);
bool IsValentineDays(const engine::LocalDateTime& date);
// On today's date.
bool IsCristmassDays();
bool IsValentineDays();

}  // namespace Seasons
