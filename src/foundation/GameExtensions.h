#pragma once
#include <string>
#include <string_view>

#include "platform/core/Random.h"

class GameExtensions {
 public:
  // `length` characters drawn from `target` (letters and digits when empty).
  static std::string Random(std::string_view target, int length);
};

class RandomExt {
 public:
  // An int in 0..maxValue-1 from `random`.
  static int GetRandomValue(engine::RandomGenerator& random, int maxValue);
};
