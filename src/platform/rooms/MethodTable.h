#pragma once
// Remote call method names as one-byte codes. A client gives the names it calls and
// answers to at connect; for the rest of that connection both ends send the code of
// a name in the table instead of its text. A name outside the table still travels
// as text, so the table is only ever a saving.
#include <cstdint>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rooms/Value.h"

namespace rooms {

class MethodTable {
 public:
  static constexpr size_t kMaxNames = 128;  // codes fit in one signed byte

  MethodTable() = default;
  // Nothing when `names` is not a usable table: too many, empty, too long or repeated.
  static std::optional<MethodTable> Make(std::vector<std::string> names, size_t maxNameLength = 64);
  // The table as it travels: an array of names; nothing when it is broken.
  static std::optional<MethodTable> Read(const Value& value, size_t maxNameLength = 64);
  Value ToValue() const;

  bool empty() const { return names_.empty(); }
  // The code for `name`, or the name itself when it has none.
  Value Encode(const std::string& name) const;
  // A method as it came: its name, or a code of this table; nullptr when it is neither.
  const std::string* Decode(const Value& method) const;
  // The same for the batched form: a name by its code (nullptr when there is none),
  // a name's code (-1 when it has none).
  const std::string* Name(int code) const;
  int CodeOf(const std::string& name) const;

 private:
  std::vector<std::string> names_;
  std::unordered_map<std::string, int8_t> codes_;
};

// The smallest integer kind that holds `v`, so small numbers cost small bytes.
Value CompactInteger(int64_t v);

}  // namespace rooms
