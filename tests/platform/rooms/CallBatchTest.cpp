// Remote calls packed many to a frame, as client and server write and read them.
#include <gtest/gtest.h>

#include "platform/rooms/CallBatch.h"
#include "platform/rooms/WireCodec.h"

namespace {

using namespace rooms;

// A call as the tests state it, with its arguments as values; PackedCall is the form the batch
// functions take and give.
struct Call {
  int32_t sender;
  int32_t view;
  CallTarget target;
  int code;
  std::string method;
  Array args;
};

// Builds a frame the way a sender does: the operation byte, then for each call a head and its
// encoded arguments. Each head is written against the call before it, which lets a repeated view
// be left out; the first call has none and passes null. The packed call holds the argument count
// but no argument bytes, because the values are appended right after the head.
Bytes Write(bool delivery, const std::vector<Call>& calls) {
  Bytes out{uint8_t(delivery ? Op::CallsDelivered : Op::CallBatch)};
  std::optional<PackedCall> previous;
  for (const Call& c : calls) {
    PackedCall p{c.sender, c.view, c.target, c.code, c.method, uint32_t(c.args.size()), nullptr, 0};
    EXPECT_TRUE(PutCallHead(out, delivery, p, previous ? &*previous : nullptr)) << c.method;
    for (const Value& v : c.args) EXPECT_TRUE(EncodeValue(v, out));
    previous = p;
  }
  return out;
}

TEST(CallBatchTest, CallsComeBackAsTheyWentWithSmallHeads) {
  // Each of these takes two bytes, kind and value, so 70 make the 140 in the size below. The count
  // is too large for the head byte and adds one byte of its own.
  Array many;
  for (int i = 0; i < 70; ++i) many.push_back(int8_t(i));
  struct Case {
    const char* what;
    bool delivery;
    std::vector<Call> calls;
    size_t size;  // the whole frame, operation byte included
  };
  const Case cases[] = {
      // op, head, code, view, float: 1 + 3 + 5
      {"one progress call", false, {{0, 1, CallTarget::Others, 0, "", {0.5f}}}, 9},
      // the second repeats the view: head and code only
      {"the same view twice", false,
       {{0, 1, CallTarget::Others, 0, "", {0.5f}}, {0, 1, CallTarget::All, 3, "", {}}}, 11},
      {"a method as text, a large view", false,
       {{0, 5, CallTarget::All, -1, "NotInAnyTable", {}}, {0, 2000123, CallTarget::Others, 1, "", {int32_t(7)}}},
       1 + 3 + 13 + 5 + 5},
      {"more arguments than the head holds", false, {{0, 1, CallTarget::All, 2, "", many}}, 1 + 4 + 140},
      // a delivery carries each call's sender, and repeats it only with its view
      {"delivered from two senders", true,
       {{1, 1, CallTarget::All, 0, "", {0.5f}}, {1, 1, CallTarget::All, 0, "", {0.6f}},
        {2, 1, CallTarget::All, -1, "Ping", {}}},
       1 + 9 + 7 + 8},
  };
  for (const Case& c : cases) {
    Bytes frame = Write(c.delivery, c.calls);
    EXPECT_EQ(frame.size(), c.size) << c.what;
    std::vector<PackedCall> read;
    std::string error;
    // Asserted, not expected, since the loop below indexes the calls that were read.
    ASSERT_TRUE(ReadCallBatch(frame.data(), frame.size(), c.delivery, read, &error)) << c.what << ": " << error;
    ASSERT_EQ(read.size(), c.calls.size()) << c.what;
    for (size_t i = 0; i < read.size(); ++i) {
      const Call& want = c.calls[i];
      // Only a delivery carries senders; a batch going up reads back as sender 0.
      EXPECT_EQ(read[i].sender, c.delivery ? want.sender : 0) << c.what;
      EXPECT_EQ(read[i].view, want.view) << c.what;
      // A delivery carries no target, so its calls read back as All.
      EXPECT_EQ(read[i].target, c.delivery ? CallTarget::All : want.target) << c.what;
      EXPECT_EQ(read[i].code, want.code) << c.what;
      EXPECT_EQ(std::string(read[i].method), want.method) << c.what;
      EXPECT_EQ(ReadArguments(read[i]), want.args) << c.what;
    }
    // Relayed as read, a batch is the same bytes.
    Bytes again{frame[0]};
    // The arguments go out as the bytes they came in. Each call is again written against the one
    // before it, otherwise a repeated view would be written in full and the frames would differ.
    for (size_t i = 0; i < read.size(); ++i)
      ASSERT_TRUE(PutCall(again, c.delivery, read[i], i ? &read[i - 1] : nullptr));
    EXPECT_EQ(again, frame) << c.what;
  }
}

TEST(CallBatchTest, BrokenBatchesAreRefused) {
  const uint8_t up = uint8_t(Op::CallBatch), down = uint8_t(Op::CallsDelivered);
  struct Case {
    const char* what;
    bool delivery;
    Bytes frame;
  };
  // After the operation byte come the head, the method code and the view. A view holds seven bits
  // a byte, low bits first: 0x81 0x00 is 1 spread over two bytes, and four 0xFF with 0x1F need 33
  // bits. A view equal to the previous one must use the repeat form, so that a batch has a single
  // spelling.
  const Case cases[] = {
      {"no call", false, {up}},
      {"a head and nothing more", false, {up, 0x00}},
      {"a method code over 127", false, {up, 0x00, 200, 1}},
      {"an empty method text", false, {up, 0x02, 0, 1}},
      {"a method text past the end", false, {up, 0x02, 9, 'P', 'i'}},
      {"a view past the end", false, {up, 0x00, 0, 0x80}},
      {"a view in a longer form than needed", false, {up, 0x00, 0, 0x81, 0x00}},
      {"a view over 32 bits", false, {up, 0x00, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x1F}},
      {"the first call repeats a view", false, {up, 0x04, 0}},
      {"a repeated view written in full", false, {up, 0x00, 0, 1, 0x00, 0, 1}},
      {"more arguments than bytes", false, {up, 0x18, 0, 1, 0}},
      {"a broken argument", false, {up, 0x08, 0, 1, 99}},
      {"an argument count past the end", false, {up, 0xF8, 0, 1}},
      {"a delivery that names a target", true, {down, 0x01, 1, 0, 1}},
      {"a delivery with no sender", true, {down, 0x00}},
  };
  // Only the refusal and the presence of a reason are checked, not its wording.
  for (const Case& c : cases) {
    std::vector<PackedCall> calls;
    std::string error;
    EXPECT_FALSE(ReadCallBatch(c.frame.data(), c.frame.size(), c.delivery, calls, &error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
  }
}

}  // namespace
