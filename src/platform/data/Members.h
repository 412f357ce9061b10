#pragma once
// Reading the members of a JSON object one by one with their codecs, for readers
// whose format is not a described record (clips, figures, particle templates).
// Each problem goes into the context at the member's path.
#include <string>
#include <string_view>

#include "platform/data/Codec.h"

namespace engine {

inline bool ExpectObject(const Json& j, ReadContext& c) {
  if (j.is_object()) return true;
  c.Fail("expected an object");
  return false;
}

inline bool ExpectList(const Json& j, ReadContext& c, bool nonEmpty = false) {
  if (j.is_array() && !(nonEmpty && j.empty())) return true;
  c.Fail(nonEmpty ? "expected a non-empty list" : "expected a list");
  return false;
}

inline const Json* FindMember(const Json& object, std::string_view key) {
  if (!object.is_object()) return nullptr;
  auto it = object.find(std::string(key));
  return it == object.end() || it->is_null() ? nullptr : &*it;
}

// An absent (or null) member leaves `out` as it is.
template <typename T>
bool ReadMember(const Json& object, std::string_view key, T& out, ReadContext& c) {
  const Json* value = FindMember(object, key);
  if (!value) return true;
  ReadContext::Scope scope(c, key);
  return Codec<T>::Read(*value, out, c);
}

template <typename T>
bool ReadRequiredMember(const Json& object, std::string_view key, T& out, ReadContext& c) {
  if (!FindMember(object, key)) {
    c.Fail("missing field '" + std::string(key) + "'");
    return false;
  }
  return ReadMember(object, key, out, c);
}

}  // namespace engine
