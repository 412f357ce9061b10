#pragma once
// The typed values the room service carries: what player properties, remote-call
// arguments and room records are made of. Client and server share this file.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace rooms {

struct Value;
struct TableEntry;

using Bytes = std::vector<uint8_t>;
using Array = std::vector<Value>;

// A table keyed by text; keys are unique and keep their order.
struct Table {
  std::vector<TableEntry> entries;

  const Value* Find(std::string_view key) const;
  void Set(std::string key, Value value);
  bool Erase(std::string_view key);
  size_t size() const;
  bool empty() const;
  friend bool operator==(const Table& a, const Table& b);
};

// A room player as an argument: its actor number.
struct PlayerRef {
  int32_t actor = 0;
  friend bool operator==(const PlayerRef&, const PlayerRef&) = default;
};

// A value of a type the game registered: its one-byte code and its own bytes.
struct CustomValue {
  uint8_t code = 0;
  Bytes bytes;
  friend bool operator==(const CustomValue&, const CustomValue&) = default;
};

struct Value {
  using Data = std::variant<std::monostate, bool, int8_t, int16_t, int32_t, int64_t, float,
                            double, std::string, Bytes, Array, Table, PlayerRef, CustomValue>;
  Data data;

  Value();
  Value(std::nullptr_t);
  Value(bool v);
  Value(int8_t v);
  Value(int16_t v);
  Value(int32_t v);
  Value(int64_t v);
  Value(float v);
  Value(double v);
  Value(std::string v);
  Value(const char* v);
  Value(Bytes v);
  Value(Array v);
  Value(Table v);
  Value(PlayerRef v);
  Value(CustomValue v);

  bool IsNull() const { return std::holds_alternative<std::monostate>(data); }
  template <typename T>
  bool Is() const { return std::holds_alternative<T>(data); }
  template <typename T>
  const T* Get() const { return std::get_if<T>(&data); }
  // Any integer kind that fits in 64 bits.
  std::optional<int64_t> AsInteger() const;

  friend bool operator==(const Value& a, const Value& b);
};

struct TableEntry {
  std::string key;
  Value value;
  friend bool operator==(const TableEntry& a, const TableEntry& b);
};

// Defined once TableEntry is complete: the variant needs every alternative whole.
inline size_t Table::size() const { return entries.size(); }
inline bool Table::empty() const { return entries.empty(); }
inline Value::Value(Table v) : data(std::move(v)) {}
inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool v) : data(v) {}
inline Value::Value(int8_t v) : data(v) {}
inline Value::Value(int16_t v) : data(v) {}
inline Value::Value(int32_t v) : data(v) {}
inline Value::Value(int64_t v) : data(v) {}
inline Value::Value(float v) : data(v) {}
inline Value::Value(double v) : data(v) {}
inline Value::Value(std::string v) : data(std::move(v)) {}
inline Value::Value(const char* v) : data(std::string(v)) {}
inline Value::Value(Bytes v) : data(std::move(v)) {}
inline Value::Value(Array v) : data(std::move(v)) {}
inline Value::Value(PlayerRef v) : data(v) {}
inline Value::Value(CustomValue v) : data(std::move(v)) {}

// One line for logs: "{name: "x", hearts: 2}".
std::string Describe(const Value& value);

}  // namespace rooms
