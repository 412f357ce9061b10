#pragma once
// What must hold for any bytes given to the frame decoder: it never reads outside
// them, and whatever it accepts encodes back to exactly the same bytes. Shared by the
// libFuzzer target and the test that replays its corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "platform/rooms/WireCodec.h"

namespace fuzzing {

inline bool FrameHolds(const uint8_t* data, size_t size) {
  auto frame = rooms::DecodeFrame(data, size);
  if (!frame) return true;
  rooms::Bytes again;
  if (!rooms::EncodeFrame(frame->op, frame->args, again)) return false;
  return again.size() == size && std::equal(again.begin(), again.end(), data);
}

}  // namespace fuzzing
