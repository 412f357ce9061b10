#pragma once
// The room service's binary form of values and frames, shared by client and server.
// Every value is a one-byte kind followed by its bytes, big-endian; texts, byte
// arrays, arrays and tables carry a 16-bit length; a registered custom type is its
// one-byte code, a 16-bit length and its own bytes. A frame is an operation byte
// followed by an array of arguments, and must end where that array ends.
// Decoding checks every length against what is left: outside bytes never read past
// the frame or nest without bound.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/rooms/Value.h"

namespace rooms {

enum class Kind : uint8_t {
  Null = 0, False = 1, True = 2, Int8 = 3, Int16 = 4, Int32 = 5, Int64 = 6, Float = 7,
  Double = 8, String = 9, Bytes = 10, Array = 11, Table = 12, Player = 13, Custom = 14,
};

constexpr size_t kMaxNesting = 8;
constexpr size_t kMaxLength = 0xFFFF;
constexpr size_t kMaxCustomLength = 0x7FFF;  // the custom writers count in a signed short

struct Frame {
  uint8_t op = 0;
  Array args;
};

// Appends the value; false (and `error`) when a length does not fit its field.
bool EncodeValue(const Value& value, Bytes& out, std::string* error = nullptr);
bool EncodeFrame(uint8_t op, const Array& args, Bytes& out, std::string* error = nullptr);

// Reads one value at `pos` and moves `pos` past it.
std::optional<Value> DecodeValue(const uint8_t* data, size_t size, size_t& pos,
                                 std::string* error = nullptr);
std::optional<Frame> DecodeFrame(const uint8_t* data, size_t size, std::string* error = nullptr);

// Big-endian fields, for the custom types' own writers and readers.
void PutU16(Bytes& out, uint16_t v);
void PutI32(Bytes& out, int32_t v);
void PutF32(Bytes& out, float v);
uint16_t GetU16(const uint8_t* p);
int32_t GetI32(const uint8_t* p);
float GetF32(const uint8_t* p);

}  // namespace rooms
