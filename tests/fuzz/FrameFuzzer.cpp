// libFuzzer target for the room service's frame decoder (built when clang is there).
#include <cstdlib>

#include "fuzz/FrameCheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (!fuzzing::FrameHolds(data, size)) std::abort();
  return 0;
}
