#include "foundation/Utils.h"

namespace Tools {

float Utils::Remap(float value, float from1, float to1, float from2, float to2) {
  if (value > to1) return to2;
  if (value <= from1) return from2;
  return (value - from1) / (to1 - from1) * (to2 - from2) + from2;
}

}  // namespace Tools
