/*
 * Gives each method name a small integer code and turns codes back into names. A name's code is
 * its index in the list, so two ends agree only when they hold the same names in the same order.
 * Make fills both directions, the list and the reverse map, and Read passes a received array
 * through the same checks.
 */
#include "platform/rooms/MethodTable.h"

#include <limits>

namespace rooms {

std::optional<MethodTable> MethodTable::Make(std::vector<std::string> names, size_t maxNameLength) {
  if (names.size() > kMaxNames) return std::nullopt;
  MethodTable table;
  for (size_t i = 0; i < names.size(); ++i) {
    const std::string& name = names[i];
    if (name.empty() || name.size() > maxNameLength) return std::nullopt;
    // The limit on the list keeps i at 127 or below, so the cast cannot give a negative code. The
    // emplace fails for a repeated name, which would otherwise have two codes.
    if (!table.codes_.emplace(name, int8_t(i)).second) return std::nullopt;
  }
  table.names_ = std::move(names);
  return table;
}

std::optional<MethodTable> MethodTable::Read(const Value& value, size_t maxNameLength) {
  const Array* list = value.Get<Array>();
  if (!list || list->size() > kMaxNames) return std::nullopt;
  std::vector<std::string> names;
  for (const Value& v : *list) {
    const std::string* name = v.Get<std::string>();
    if (!name) return std::nullopt;
    names.push_back(*name);
  }
  return Make(std::move(names), maxNameLength);
}

Value MethodTable::ToValue() const {
  Array list;
  for (const std::string& name : names_) list.push_back(name);
  return Value(std::move(list));
}

Value MethodTable::Encode(const std::string& name) const {
  int code = CodeOf(name);
  if (code < 0) return Value(name);
  return Value(int8_t(code));
}

const std::string* MethodTable::Decode(const Value& method) const {
  if (const std::string* name = method.Get<std::string>()) return name;
  const int8_t* code = method.Get<int8_t>();
  return code ? Name(*code) : nullptr;
}

const std::string* MethodTable::Name(int code) const {
  if (code < 0 || size_t(code) >= names_.size()) return nullptr;
  // Points into names_, so the result must not outlive this table.
  return &names_[size_t(code)];
}

int MethodTable::CodeOf(const std::string& name) const {
  auto it = codes_.find(name);
  return it == codes_.end() ? -1 : it->second;
}

Value CompactInteger(int64_t v) {
  // The narrowest range is tried first: 100 goes as int8, 200 fails that test and goes as int16,
  // and 70000 needs int32.
  if (v >= std::numeric_limits<int8_t>::min() && v <= std::numeric_limits<int8_t>::max()) return Value(int8_t(v));
  if (v >= std::numeric_limits<int16_t>::min() && v <= std::numeric_limits<int16_t>::max()) return Value(int16_t(v));
  if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max()) return Value(int32_t(v));
  return Value(v);
}

}  // namespace rooms
