/*
 * Draws random strings and integers with the engine's generator.
 */
#include "foundation/GameExtensions.h"

namespace {
constexpr std::string_view kAlphanumeric = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
}

std::string GameExtensions::Random(std::string_view target, int length) {
  // Runs before the loop, so the draw below is not given a bound of 0.
  if (target.empty()) target = kAlphanumeric;
  std::string out;
  // A negative length cast to size_t would ask reserve for an enormous size.
  if (length <= 0) return out;
  engine::RandomGenerator random;  // a fresh generator each call, seeded from the engine source
  out.reserve(size_t(length));
  for (int i = 0; i < length; ++i) out += target[size_t(random.Next(int(target.size())))];
  return out;
}

int RandomExt::GetRandomValue(engine::RandomGenerator& random, int maxValue) { return random.Next(maxValue); }
