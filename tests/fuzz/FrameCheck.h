#pragma once
// What must hold for any bytes given to the frame decoders: they never read outside
// them, and whatever they accept encodes back to exactly the same bytes. A frame whose
// operation byte is a batch of calls is read as one; every other as an argument array.
// Shared by the libFuzzer target and the test that replays its corpus.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/rooms/CallBatch.h"
#include "platform/rooms/WireCodec.h"

namespace fuzzing {

inline bool BatchHolds(const uint8_t* data, size_t size, bool delivery) {
  std::vector<rooms::PackedCall> calls;
  if (!rooms::ReadCallBatch(data, size, delivery, calls)) return true;
  rooms::Bytes again{data[0]};
  for (size_t i = 0; i < calls.size(); ++i) {
    if (!rooms::ReadArguments(calls[i])) return false;
    if (!rooms::PutCall(again, delivery, calls[i], i ? &calls[i - 1] : nullptr)) return false;
  }
  return again.size() == size && std::equal(again.begin(), again.end(), data);
}

inline bool FrameHolds(const uint8_t* data, size_t size) {
  if (size > 0 && data[0] == uint8_t(rooms::Op::CallBatch)) return BatchHolds(data, size, false);
  if (size > 0 && data[0] == uint8_t(rooms::Op::CallsDelivered)) return BatchHolds(data, size, true);
  auto frame = rooms::DecodeFrame(data, size);
  if (!frame) return true;
  rooms::Bytes again;
  if (!rooms::EncodeFrame(frame->op, frame->args, again)) return false;
  return again.size() == size && std::equal(again.begin(), again.end(), data);
}

}  // namespace fuzzing
