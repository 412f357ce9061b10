#pragma once
// Remote calls packed many to a frame: a client's calls of one service tick go out as
// one frame, and the server relays them as one to each receiver, so the transport's
// per-message costs (its command header, its acknowledgement) are paid once per batch.
// After the operation byte (CallBatch up, CallsDelivered down) come the calls, to the
// frame's end, each with a compact head:
//   head byte: bit 0 to the others (up only), bit 1 the method as text, bit 2 the same
//              view and sender as the call before, bits 3-7 the argument count
//              (31: a count of 31 or more, the rest as a varint below)
//   [sender]   varint actor number (down only, the server stamps it; not with bit 2)
//   method     one code byte (0-127) | text: length byte (1-255) and its bytes
//   [view]     varint of the view id's 32 bits (not with bit 2)
//   [count]    varint, the argument count less 31 (when bits 3-7 say 31)
//   arguments  that many values in the typed-value form
// Varints are 7 bits a byte, low first. Only the shortest form is taken (bit 2 set
// whenever it can be), so every accepted frame encodes back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rooms/Protocol.h"
#include "platform/rooms/Value.h"

namespace rooms {

constexpr size_t kMaxCallArguments = 0xFFFF;

// One call of a batch; `method` and `args` point into the frame it was read from.
struct PackedCall {
  int32_t sender = 0;  // deliveries only
  int32_t view = 0;
  CallTarget target = CallTarget::All;
  int code = -1;            // the method's code, or -1 when it came as text
  std::string_view method;  // its text when code is -1
  uint32_t argCount = 0;
  const uint8_t* args = nullptr;
  size_t argBytes = 0;
};

// Appends one call's head to a batch under way, after `previous` (nullptr for the
// first); its `argCount` values follow, written by the caller. False when the method
// cannot travel here (a code over 127, a text empty or over 255 bytes) or the count is
// over kMaxCallArguments.
bool PutCallHead(Bytes& out, bool delivery, const PackedCall& call, const PackedCall* previous);
// Appends a whole call, its arguments copied from `call.args`.
bool PutCall(Bytes& out, bool delivery, const PackedCall& call, const PackedCall* previous);

// The calls of a whole batch frame, its operation byte first; false and `error` when
// any part is broken or it holds no call.
bool ReadCallBatch(const uint8_t* data, size_t size, bool delivery, std::vector<PackedCall>& calls,
                   std::string* error = nullptr);

// A call's arguments as values; nothing when they do not decode.
std::optional<Array> ReadArguments(const PackedCall& call);

}  // namespace rooms
