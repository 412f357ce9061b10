#pragma once
// Shared by the readers of clips, controllers, figures and particle templates:
// a parse error with its JSON path, and a checked number.
#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

namespace engine::json_reading {

struct ParseError {
  std::string where, what;
};

inline float Number(const nlohmann::json& j, const std::string& where) {
  if (!j.is_number()) throw ParseError{where, "a number is expected"};
  float f = j.get<float>();
  if (!std::isfinite(f)) throw ParseError{where, "the number is not finite"};
  return f;
}

}  // namespace engine::json_reading
