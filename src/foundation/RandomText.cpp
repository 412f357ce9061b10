/*
 * Builds hex text straight from the random device, one draw per byte.
 */
#include "foundation/RandomText.h"

#include <random>

std::string RandomHex(int bytes) {
  std::random_device device;
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (int i = 0; i < bytes; ++i) {
    unsigned v = device() & 0xFF;
    // High half first: 0x3A gives "3a".
    out += digits[v >> 4];
    out += digits[v & 15];
  }
  return out;
}
