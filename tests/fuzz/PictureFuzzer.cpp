// libFuzzer target for the picture decoder of downloaded avatars (built when clang is there).
#include <cstdlib>

#include "fuzz/PictureCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzing::PictureHolds(data, size)) std::abort();
  return 0;
}
