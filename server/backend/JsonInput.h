#pragma once
// Decoding JSON from outside: bounded nesting, one clear reason on failure.
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

namespace backend {

using Json = nlohmann::json;

// The parsed value, or nullopt with `error` set ("malformed JSON at byte 12",
// "nesting deeper than 16").
std::optional<Json> ParseJson(std::string_view text, int maxDepth, std::string& error);

// A JSON object whose members are all in `allowed`; else `error` names the first
// unknown member (or says it is not an object).
bool OnlyMembers(const Json& object, std::initializer_list<const char*> allowed, std::string& error);

// Nesting depth of an already parsed value (a scalar is 0).
int Depth(const Json& value);

}  // namespace backend
