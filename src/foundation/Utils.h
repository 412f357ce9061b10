#pragma once

namespace Tools {

class Utils {
 public:
  // Maps value from from1..to1 onto from2..to2, clamped at both ends.
  static float Remap(float value, float from1, float to1, float from2, float to2);
  // a + b, held at the ends of the int range: a full counter stays full.
  static int AddSaturated(int a, int b);
};

}  // namespace Tools
