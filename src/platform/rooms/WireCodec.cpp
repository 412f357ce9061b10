/*
 * Turns values and frames into bytes and back. Encoding visits the value held, appends its kind
 * byte and contents, and calls itself for the items of arrays and tables; Reader walks the same
 * layout with one shared position that successful reads move on. Both sides count depth from 0 and
 * stop at the first problem, passing a false or empty result up through the levels, with one text
 * in the caller's error string when there is one. A change to one side's layout needs the same
 * change on the other.
 */
#include "platform/rooms/WireCodec.h"

#include <bit>
#include <cstring>

namespace rooms {
namespace {

void PutU8(Bytes& out, uint8_t v) { out.push_back(v); }
// Highest byte first, whatever the machine's own order; PutU32 does the same, so 258 becomes 00 00
// 01 02.
void PutU64(Bytes& out, uint64_t v) {
  for (int shift = 56; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
void PutU32(Bytes& out, uint32_t v) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(uint8_t(v >> shift));
}
uint32_t GetU32(const uint8_t* p) {
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3];
}
uint64_t GetU64(const uint8_t* p) { return (uint64_t(GetU32(p)) << 32) | GetU32(p + 4); }

bool Fail(std::string* error, std::string text) {
  if (error) *error = std::move(text);
  return false;
}

bool PutLength(Bytes& out, size_t length, const char* what, std::string* error) {
  // The check comes before the cast, which would otherwise wrap: 65535 is written as FF FF, 65536
  // is refused instead of becoming 0.
  if (length > kMaxLength) return Fail(error, std::string(what) + " longer than 65535");
  PutU16(out, uint16_t(length));
  return true;
}

bool Encode(const Value& value, Bytes& out, std::string* error, size_t depth) {
  // The outermost value is depth 0, so eight levels of containers may surround a value and a ninth
  // is refused. On failure the bytes appended so far stay in out, so the caller has to discard
  // them.
  if (depth > kMaxNesting) return Fail(error, "values nested deeper than 8");
  struct Visitor {
    Bytes& out;
    std::string* error;
    size_t depth;
    // The parameter needs the qualified name because this member hides the enum; Kind::Null still
    // works, since lookup of a name before :: skips functions.
    void Kind(rooms::Kind k) { out.push_back(uint8_t(k)); }
    bool operator()(std::monostate) { Kind(Kind::Null); return true; }
    bool operator()(bool v) { Kind(v ? Kind::True : Kind::False); return true; }
    bool operator()(int8_t v) { Kind(Kind::Int8); PutU8(out, uint8_t(v)); return true; }
    bool operator()(int16_t v) { Kind(Kind::Int16); PutU16(out, uint16_t(v)); return true; }
    bool operator()(int32_t v) { Kind(Kind::Int32); PutI32(out, v); return true; }
    bool operator()(int64_t v) { Kind(Kind::Int64); PutU64(out, uint64_t(v)); return true; }
    bool operator()(float v) { Kind(Kind::Float); PutF32(out, v); return true; }
    bool operator()(double v) { Kind(Kind::Double); PutU64(out, std::bit_cast<uint64_t>(v)); return true; }
    bool operator()(const std::string& v) {
      Kind(Kind::String);
      if (!PutLength(out, v.size(), "a text", error)) return false;
      out.insert(out.end(), v.begin(), v.end());
      return true;
    }
    bool operator()(const Bytes& v) {
      Kind(Kind::Bytes);
      if (!PutLength(out, v.size(), "a byte array", error)) return false;
      out.insert(out.end(), v.begin(), v.end());
      return true;
    }
    bool operator()(const Array& v) {
      Kind(Kind::Array);
      if (!PutLength(out, v.size(), "an array", error)) return false;
      for (const Value& item : v)
        if (!Encode(item, out, error, depth + 1)) return false;
      return true;
    }
    bool operator()(const Table& v) {
      Kind(Kind::Table);
      if (!PutLength(out, v.size(), "a table", error)) return false;
      // Entries go out in table order. Uniqueness is not checked here, but Read refuses a repeated
      // key, so entries must not be filled with duplicates.
      for (const TableEntry& e : v.entries) {
        if (!PutLength(out, e.key.size(), "a key", error)) return false;
        out.insert(out.end(), e.key.begin(), e.key.end());
        if (!Encode(e.value, out, error, depth + 1)) return false;
      }
      return true;
    }
    bool operator()(const PlayerRef& v) { Kind(Kind::Player); PutI32(out, v.actor); return true; }
    bool operator()(const CustomValue& v) {
      // Checked before the kind byte is written; the stricter limit also makes the 16-bit cast
      // below exact.
      if (v.bytes.size() > kMaxCustomLength) return Fail(error, "a custom value longer than 32767");
      Kind(Kind::Custom);
      PutU8(out, v.code);
      PutU16(out, uint16_t(v.bytes.size()));
      out.insert(out.end(), v.bytes.begin(), v.bytes.end());
      return true;
    }
  };
  return std::visit(Visitor{out, error, depth}, value.data);
}

class Reader {
 public:
  // pos is the caller's own variable: it moves with each successful read and, after a failure,
  // stays where reading stopped.
  Reader(const uint8_t* data, size_t size, size_t& pos, std::string* error)
      : data_(data), size_(size), pos_(pos), error_(error) {}

  const uint8_t* Take(size_t n, const char* what) {
    // Subtracting keeps the test from overflowing but relies on pos_ not being past size_, which a
    // caller of DecodeValue must ensure at the start. With 6 bytes and pos_ at 4, asking for 4
    // fails as 2 < 4, and pos_ stays. Taking 0 bytes at the very end succeeds, so empty texts can
    // be read.
    if (size_ - pos_ < n) {
      Fail(error_, std::string(what) + " runs past the end at byte " + std::to_string(pos_));
      return nullptr;
    }
    const uint8_t* p = data_ + pos_;
    pos_ += n;
    return p;
  }
  std::optional<size_t> Length(const char* what) {
    const uint8_t* p = Take(2, what);
    if (!p) return std::nullopt;
    return GetU16(p);
  }

  std::optional<Value> Read(size_t depth) {
    if (depth > kMaxNesting) {
      Fail(error_, "values nested deeper than 8");
      return std::nullopt;
    }
    const uint8_t* k = Take(1, "a value");
    if (!k) return std::nullopt;
    const uint8_t* p = nullptr;
    switch (Kind(*k)) {
      case Kind::Null: return Value();
      case Kind::False: return Value(false);
      case Kind::True: return Value(true);
      case Kind::Int8: if (!(p = Take(1, "an int8"))) return std::nullopt; return Value(int8_t(p[0]));
      case Kind::Int16: if (!(p = Take(2, "an int16"))) return std::nullopt; return Value(int16_t(GetU16(p)));
      case Kind::Int32: if (!(p = Take(4, "an int32"))) return std::nullopt; return Value(GetI32(p));
      case Kind::Int64: if (!(p = Take(8, "an int64"))) return std::nullopt; return Value(int64_t(GetU64(p)));
      case Kind::Float: if (!(p = Take(4, "a float"))) return std::nullopt; return Value(GetF32(p));
      case Kind::Double:
        if (!(p = Take(8, "a double"))) return std::nullopt;
        return Value(std::bit_cast<double>(GetU64(p)));
      case Kind::String: {
        auto n = Length("a text");
        if (!n || !(p = Take(*n, "a text"))) return std::nullopt;
        return Value(std::string(reinterpret_cast<const char*>(p), *n));
      }
      case Kind::Bytes: {
        auto n = Length("a byte array");
        if (!n || !(p = Take(*n, "a byte array"))) return std::nullopt;
        return Value(Bytes(p, p + *n));
      }
      case Kind::Array: {
        auto n = Length("an array");
        if (!n) return std::nullopt;
        // An item takes at least its kind byte, so a count above the bytes left cannot be true;
        // refusing it here keeps reserve from taking memory for items that are not there.
        if (*n > size_ - pos_) return Bad("an array counts more items than bytes left");
        Array items;
        items.reserve(*n);
        for (size_t i = 0; i < *n; ++i) {
          auto item = Read(depth + 1);
          if (!item) return std::nullopt;
          items.push_back(std::move(*item));
        }
        return Value(std::move(items));
      }
      case Kind::Table: {
        auto n = Length("a table");
        if (!n) return std::nullopt;
        // An entry takes at least 3 bytes, two of key length and one of kind, so this is only a
        // loose bound; the reads below catch the rest.
        if (*n > size_ - pos_) return Bad("a table counts more entries than bytes left");
        Table table;
        table.entries.reserve(*n);
        for (size_t i = 0; i < *n; ++i) {
          auto kn = Length("a key");
          if (!kn || !(p = Take(*kn, "a key"))) return std::nullopt;
          std::string key(reinterpret_cast<const char*>(p), *kn);
          if (table.Find(key)) return Bad("a table repeats the key \"" + key + "\"");
          auto item = Read(depth + 1);
          if (!item) return std::nullopt;
          table.entries.push_back({std::move(key), std::move(*item)});
        }
        return Value(std::move(table));
      }
      case Kind::Player:
        if (!(p = Take(4, "a player"))) return std::nullopt;
        return Value(PlayerRef{GetI32(p)});
      case Kind::Custom: {
        if (!(p = Take(1, "a custom code"))) return std::nullopt;
        uint8_t code = p[0];
        auto n = Length("a custom value");
        if (!n) return std::nullopt;
        if (*n > kMaxCustomLength) return Bad("a custom value longer than 32767");
        if (!(p = Take(*n, "a custom value"))) return std::nullopt;
        return Value(CustomValue{code, Bytes(p, p + *n)});
      }
    }
    // Reached when no case matched; Take has already stepped over the kind byte, hence pos_ - 1.
    return Bad("unknown value kind " + std::to_string(*k) + " at byte " + std::to_string(pos_ - 1));
  }

 private:
  std::optional<Value> Bad(std::string text) {
    Fail(error_, std::move(text));
    return std::nullopt;
  }
  const uint8_t* data_;
  size_t size_;
  size_t& pos_;
  std::string* error_;
};

}  // namespace

void PutU16(Bytes& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}
void PutI32(Bytes& out, int32_t v) { PutU32(out, uint32_t(v)); }
void PutF32(Bytes& out, float v) { PutU32(out, std::bit_cast<uint32_t>(v)); }
// 0x12 0x34 reads as 0x1234; the caller must supply two readable bytes, as nothing is checked
// here.
uint16_t GetU16(const uint8_t* p) { return uint16_t((p[0] << 8) | p[1]); }
int32_t GetI32(const uint8_t* p) { return int32_t(GetU32(p)); }
float GetF32(const uint8_t* p) { return std::bit_cast<float>(GetU32(p)); }

bool EncodeValue(const Value& value, Bytes& out, std::string* error) {
  return Encode(value, out, error, 0);
}

bool EncodeFrame(uint8_t op, const Array& args, Bytes& out, std::string* error) {
  out.push_back(op);
  // Wrapped in a Value so the list gets its kind byte and count. Op 5 with one int8 argument 7
  // becomes 05 0B 00 01 03 07.
  Value list(args);
  return Encode(list, out, error, 0);
}

std::optional<Value> DecodeValue(const uint8_t* data, size_t size, size_t& pos, std::string* error) {
  return Reader(data, size, pos, error).Read(0);
}

std::optional<Frame> DecodeFrame(const uint8_t* data, size_t size, std::string* error) {
  if (size < 1) {
    Fail(error, "an empty frame");
    return std::nullopt;
  }
  size_t pos = 1;
  auto args = DecodeValue(data, size, pos, error);
  if (!args) return std::nullopt;
  auto* list = std::get_if<Array>(&args->data);
  if (!list) {
    Fail(error, "a frame's arguments are not an array");
    return std::nullopt;
  }
  // The position must land exactly on the end: a six-byte frame whose array ends at 5 is refused
  // with 1 byte left over.
  if (pos != size) {
    Fail(error, std::to_string(size - pos) + " bytes after the frame's end");
    return std::nullopt;
  }
  return Frame{data[0], std::move(*list)};
}

}  // namespace rooms
