// Bytes of an event stream as the backend client receives them, fed in pieces.
#include <cstdint>

#include "platform/backend/EventStreamParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  size_t events = 0;
  engine::EventStreamParser parser([&](const engine::StreamEvent& e) { events += e.data.size() + 1; }, 4096);
  size_t step = size ? 1 + data[0] % 7 : 1;
  for (size_t at = 0; at < size; at += step) {
    parser.Feed(reinterpret_cast<const char*>(data) + at, std::min(step, size - at));
  }
  return events > size + 1 ? (__builtin_trap(), 0) : 0;
}
