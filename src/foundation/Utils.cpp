/*
 * Clamped linear mapping, and integer addition that stops at the limits.
 */
#include "foundation/Utils.h"

#include <limits>

namespace Tools {

float Utils::Remap(float value, float from1, float to1, float from2, float to2) {
  // If from1 equals to1, an ordinary number leaves by one of these two returns, before the
  // division by zero.
  if (value > to1) return to2;
  if (value <= from1) return from2;
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

int Utils::AddSaturated(int a, int b) {
  // Widened before adding, since an int sum could overflow before the checks.
  long long sum = static_cast<long long>(a) + b;
  if (sum > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (sum < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(sum);
}

}  // namespace Tools
