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

// A member that is one number (for both parts) or [a, b]; absent leaves `out` as it is.
inline bool ReadNumberOrPair(const Json& object, std::string_view key, float out[2], ReadContext& c) {
  const Json* v = FindMember(object, key);
  if (!v) return true;
  ReadContext::Scope scope(c, key);
  float pair[2] = {0, 0};
  if (v->is_number()) {
    if (!Codec<float>::Read(*v, pair[0], c)) return false;
    pair[1] = pair[0];
  } else if (!ReadFloats(*v, pair, 2, 2, c)) {
    return false;
  }
  out[0] = pair[0];
  out[1] = pair[1];
  return true;
}

enum class Need { Optional, Required, NonEmpty };

// Reads each element of the list `object[key]` with `read(element, context)`, each
// at its own path; stops at the first that fails.
template <typename F>
bool ReadEach(const Json& object, std::string_view key, Need need, ReadContext& c, F&& read) {
  const Json* list = FindMember(object, key);
  if (!list) {
    if (need == Need::Optional) return true;
    c.Fail("missing field '" + std::string(key) + "'");
    return false;
  }
  ReadContext::Scope scope(c, key);
  if (!ExpectList(*list, c, need == Need::NonEmpty)) return false;
  for (size_t i = 0; i < list->size(); ++i) {
    ReadContext::Scope element(c, i);
    if (!read((*list)[i], c)) return false;
  }
  return true;
}

}  // namespace engine
