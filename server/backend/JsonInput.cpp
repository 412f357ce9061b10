/*
 * Turns outside JSON text into a value under a nesting limit, checks that an object has no
 * unexpected members, and measures how deeply a value is nested. Failures come back as a short
 * text in the caller's `error`, which stays untouched on success.
 */
#include "backend/JsonInput.h"

namespace backend {

namespace {
struct TooDeep {};
}  // namespace

std::optional<Json> ParseJson(std::string_view text, int maxDepth, std::string& error) {
  // The callback sees every opening bracket with its depth, so a deep document
  // is refused before the parser recurses into it.
  auto limit = [maxDepth](int depth, Json::parse_event_t event, Json&) {
    // The outermost bracket has depth 0, so with maxDepth 2 "[[1]]" passes and the third bracket
    // of "[[[1]]]" is refused.
    if ((event == Json::parse_event_t::object_start || event == Json::parse_event_t::array_start) &&
        depth >= maxDepth) {
      throw TooDeep{};
    }
    return true;
  };
  try {
    return Json::parse(text.begin(), text.end(), limit);
  } catch (const TooDeep&) {
    error = "nesting deeper than " + std::to_string(maxDepth);
  } catch (const Json::parse_error& e) {
    // Must stand before the general handler below, since parse_error derives from Json::exception.
    error = "malformed JSON at byte " + std::to_string(e.byte);
  } catch (const Json::exception&) {
    error = "malformed JSON: a number out of range";  // "1e999"
  }
  return std::nullopt;
}

// Checks names only: an empty object passes, and callers test for required members themselves.
bool OnlyMembers(const Json& object, std::initializer_list<const char*> allowed, std::string& error) {
  if (!object.is_object()) {
    error = "expected a JSON object";
    return false;
  }
  for (auto& [key, value] : object.items()) {
    bool known = false;
    for (const char* a : allowed) known = known || key == a;
    if (!known) {
      error = "unknown field \"" + key.substr(0, 64) + "\"";
      return false;
    }
  }
  return true;
}

int Depth(const Json& value) {
  if (!value.is_structured()) return 0;
  int deepest = 0;
  for (auto& child : value) deepest = std::max(deepest, Depth(child));
  return deepest + 1;
}

}  // namespace backend
