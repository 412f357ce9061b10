/*
 * Keeps tables as ordered lists searched entry by entry, compares values, widens integers and
 * writes values as log text. Tables hold values and values hold tables, so equality and the text
 * writer both recurse through whatever is nested.
 */
#include "platform/rooms/Value.h"

#include <sstream>

namespace rooms {

// The pointer is into the entries, so a later Set or Erase can leave it dangling.
const Value* Table::Find(std::string_view key) const {
  for (const TableEntry& e : entries)
    if (e.key == key) return &e.value;
  return nullptr;
}

// A known key keeps its place and only its value changes; a new key goes last.
void Table::Set(std::string key, Value value) {
  for (TableEntry& e : entries) {
    if (e.key == key) {
      e.value = std::move(value);
      return;
    }
  }
  entries.push_back({std::move(key), std::move(value)});
}

bool Table::Erase(std::string_view key) {
  for (auto it = entries.begin(); it != entries.end(); ++it) {
    if (it->key == key) {
      entries.erase(it);
      return true;
    }
  }
  return false;
}

// Order counts: {a: 1, b: 2} is not equal to {b: 2, a: 1}.
bool operator==(const Table& a, const Table& b) { return a.entries == b.entries; }
bool operator==(const TableEntry& a, const TableEntry& b) {
  return a.key == b.key && a.value == b.value;
}
// The held types must match too: an int32 5 differs from an int64 5, though AsInteger gives 5 for
// both.
bool operator==(const Value& a, const Value& b) { return a.data == b.data; }

std::optional<int64_t> Value::AsInteger() const {
  if (auto v = Get<int8_t>()) return *v;
  if (auto v = Get<int16_t>()) return *v;
  if (auto v = Get<int32_t>()) return *v;
  if (auto v = Get<int64_t>()) return *v;
  return std::nullopt;
}

namespace {
void Write(std::ostringstream& s, const Value& v) {
  struct Visitor {
    std::ostringstream& s;
    void operator()(std::monostate) { s << "null"; }
    void operator()(bool b) { s << (b ? "true" : "false"); }
    // Without the cast a stream prints an int8 as a character: 65 would show as A.
    void operator()(int8_t i) { s << int(i); }
    void operator()(int16_t i) { s << i; }
    void operator()(int32_t i) { s << i; }
    void operator()(int64_t i) { s << i; }
    void operator()(float f) { s << f; }
    void operator()(double d) { s << d; }
    void operator()(const std::string& t) { s << '"' << t << '"'; }
    void operator()(const Bytes& b) { s << "bytes(" << b.size() << ")"; }
    void operator()(const Array& a) {
      s << '[';
      for (size_t i = 0; i < a.size(); ++i) {
        if (i) s << ", ";
        Write(s, a[i]);
      }
      s << ']';
    }
    void operator()(const Table& t) {
      s << '{';
      for (size_t i = 0; i < t.entries.size(); ++i) {
        if (i) s << ", ";
        s << t.entries[i].key << ": ";
        Write(s, t.entries[i].value);
      }
      s << '}';
    }
    void operator()(const PlayerRef& p) { s << "player " << p.actor; }
    void operator()(const CustomValue& c) { s << "custom " << int(c.code) << "(" << c.bytes.size() << ")"; }
  };
  std::visit(Visitor{s}, v.data);
}
}  // namespace

std::string Describe(const Value& value) {
  std::ostringstream s;
  Write(s, value);
  return s.str();
}

}  // namespace rooms
