#pragma once
// A player's phone sleeps in the middle of a match and comes back: does it get its
// seat back? Prints what it saw; 0 when the seat came back as it was.
#include <cstdint>

int BackgroundRejoin(uint16_t port, double seconds);
