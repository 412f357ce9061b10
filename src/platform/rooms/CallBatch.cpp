/*
 * Writes and reads batches of remote calls as bytes. PutCall() and PutCallHead() append calls in
 * turn, each shortened against the one before; ReadCallBatch() walks a frame and yields calls that
 * point into it; ReadArguments() later turns one call's bytes into values. Both sides must use the
 * same `delivery` flag, and the writer must pass the call it really wrote last, since the reader
 * fills a repeated view from there. The frame has to outlive the calls read from it.
 */
#include "platform/rooms/CallBatch.h"

#include <algorithm>

#include "platform/rooms/WireCodec.h"

namespace rooms {
namespace {

constexpr uint8_t kToOthers = 0x01;
constexpr uint8_t kTextMethod = 0x02;
constexpr uint8_t kSameView = 0x04;
constexpr int kCountShift = 3;
// Five bits remain above the three flags, so 31 is the largest value they hold, and it announces a
// varint.
constexpr uint32_t kCountInHead = 31;

// On the way up the sender plays no part; in a delivery both must match before either is left out.
bool SameView(bool delivery, const PackedCall& call, const PackedCall* previous) {
  return previous && previous->view == call.view && (!delivery || previous->sender == call.sender);
}

// 300 goes out as AC 02: its low seven bits with the top bit set, then the 2 that remains.
void PutVarint(Bytes& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

class BatchReader {
 public:
  BatchReader(const uint8_t* data, size_t size, std::string* error)
      : data_(data), size_(size), error_(error) {}

  bool Done() const { return pos_ == size_; }

  bool Byte(uint8_t& v, const char* what) {
    if (pos_ >= size_) return Fail(error_, std::string(what) + " runs past the end of the batch");
    v = data_[pos_++];
    return true;
  }
  bool Varint(uint32_t& v, const char* what) {
    v = 0;
    for (int shift = 0; shift < 35; shift += 7) {
      uint8_t b = 0;
      if (!Byte(b, what)) return false;
      // The fifth byte has room for bits 28 to 31 only; the test refuses a continuation bit there
      // too.
      if (shift == 28 && b > 0x0F) return Fail(error_, std::string(what) + " does not fit 32 bits");
      v |= uint32_t(b & 0x7F) << shift;
      if (!(b & 0x80)) {
        // Only the shortest form, so a frame has one encoding.
        if (b == 0 && shift > 0) return Fail(error_, std::string(what) + " in a longer form than needed");
        return true;
      }
    }
    return Fail(error_, std::string(what) + " does not fit 32 bits");
  }

  bool Call(bool delivery, PackedCall& call, const PackedCall* previous) {
    uint8_t head = 0;
    if (!Byte(head, "a call")) return false;
    if (delivery && (head & kToOthers)) return Fail(error_, "a delivered call names a target");
    call.target = (head & kToOthers) ? CallTarget::Others : CallTarget::All;
    call.argCount = head >> kCountShift;
    bool same = head & kSameView;
    if (same && !previous) return Fail(error_, "the first call of a batch repeats a view");
    if (same) {
      call.sender = previous->sender;
      call.view = previous->view;
    } else if (delivery) {
      uint32_t sender = 0;
      if (!Varint(sender, "a call's sender")) return false;
      if (sender > uint32_t(INT32_MAX)) return Fail(error_, "a call's sender out of range");
      call.sender = int32_t(sender);
    }
    uint8_t m = 0;
    if (!Byte(m, "a call's method")) return false;
    if (head & kTextMethod) {
      if (m == 0) return Fail(error_, "a call's method is an empty text");
      if (size_ - pos_ < m) return Fail(error_, "a call's method runs past the end of the batch");
      call.code = -1;
      call.method = std::string_view(reinterpret_cast<const char*>(data_ + pos_), m);
      pos_ += m;
    } else {
      if (m > 127) return Fail(error_, "a call's method code over 127");
      call.code = m;
      call.method = {};
    }
    if (!same) {
      uint32_t view = 0;
      if (!Varint(view, "a call's view")) return false;
      // The id travels as its 32 bits, so a negative one takes five bytes: -1 is FF FF FF FF 0F.
      call.view = int32_t(view);
      // Checked only now, because the comparison needs both the sender and the view just read.
      if (SameView(delivery, call, previous)) return Fail(error_, "a call repeats the view before in full");
    }
    if (call.argCount == kCountInHead) {
      uint32_t more = 0;
      if (!Varint(more, "a call's argument count")) return false;
      // Tested before the addition, so the total stays at most 65535. A count of 40 arrives as 31
      // in the head and 9 here.
      if (more > kMaxCallArguments - kCountInHead) return Fail(error_, "a call with too many arguments");
      call.argCount += more;
    }
    // Every value takes at least a byte: a count beyond what is left is broken.
    if (call.argCount > size_ - pos_) return Fail(error_, "a call counts more arguments than bytes left");
    size_t start = pos_;
    // Decoded to check the form and to find where the arguments end; the values are dropped, and
    // ReadArguments() decodes them again.
    for (uint32_t i = 0; i < call.argCount; ++i)
      if (!DecodeValue(data_, size_, pos_, error_)) return false;
    call.args = data_ + start;
    call.argBytes = pos_ - start;
    return true;
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 1;  // past the operation byte
  std::string* error_;
};

}  // namespace

bool PutCallHead(Bytes& out, bool delivery, const PackedCall& call, const PackedCall* previous) {
  bool text = call.code < 0;
  // The checks come before the first push_back(), so a refused call leaves `out` as it was.
  if (text ? call.method.empty() || call.method.size() > 255 : call.code > 127) return false;
  if (call.argCount > kMaxCallArguments || call.sender < 0) return false;
  bool same = SameView(delivery, call, previous);
  // A first call going up to the others, with code 5, view 300 and two arguments, has the head 2
  // << 3 | 1 = 11 in hex; the bytes are 11 05 AC 02, then the arguments.
  uint8_t head = uint8_t(std::min(call.argCount, kCountInHead) << kCountShift);
  if (!delivery && call.target == CallTarget::Others) head |= kToOthers;
  if (text) head |= kTextMethod;
  if (same) head |= kSameView;
  out.push_back(head);
  if (delivery && !same) PutVarint(out, uint32_t(call.sender));
  if (text) {
    out.push_back(uint8_t(call.method.size()));
    out.insert(out.end(), call.method.begin(), call.method.end());
  } else {
    out.push_back(uint8_t(call.code));
  }
  if (!same) PutVarint(out, uint32_t(call.view));
  // A count of exactly 31 still needs its varint, a 0, because the reader expects one whenever the
  // head says 31.
  if (call.argCount >= kCountInHead) PutVarint(out, call.argCount - kCountInHead);
  return true;
}

// The caller vouches that `args` holds exactly `argCount` encoded values. They must not lie inside
// `out`, whose growth may move them.
bool PutCall(Bytes& out, bool delivery, const PackedCall& call, const PackedCall* previous) {
  if (!PutCallHead(out, delivery, call, previous)) return false;
  out.insert(out.end(), call.args, call.args + call.argBytes);
  return true;
}

bool ReadCallBatch(const uint8_t* data, size_t size, bool delivery, std::vector<PackedCall>& calls,
                   std::string* error) {
  calls.clear();
  // The reader starts past the operation byte and stops when its position equals the size, so an
  // empty frame must not get that far.
  if (size < 2) return Fail(error, "a batch with no call");
  BatchReader reader(data, size, error);
  while (!reader.Done()) {
    PackedCall call;
    // The pointer to the last call is used only inside Call(), before push_back() can move the
    // vector. When a call is broken, those read before it stay in `calls`.
    if (!reader.Call(delivery, call, calls.empty() ? nullptr : &calls.back())) return false;
    calls.push_back(call);
  }
  return true;
}

std::optional<Array> ReadArguments(const PackedCall& call) {
  Array args;
  args.reserve(call.argCount);
  size_t pos = 0;
  for (uint32_t i = 0; i < call.argCount; ++i) {
    auto v = DecodeValue(call.args, call.argBytes, pos);
    if (!v) return std::nullopt;
    args.push_back(std::move(*v));
  }
  // Bytes left after the last value mean that the count and the length disagree.
  if (pos != call.argBytes) return std::nullopt;
  return args;
}

}  // namespace rooms
