/*
 * Builds a new string on each call, either by filling numbered placeholders through AppendIndexed
 * or by escaping bytes.
 */
#include "platform/core/Format.h"

#include <cctype>

namespace engine::detail {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  AppendIndexed(out, pattern, args);
  return out;
}

}  // namespace engine::detail

namespace engine {

std::string PercentEncode(std::string_view text, bool keepSlash) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned bytes keep isalnum defined and the hex index non-negative above 127; a space (0x20)
  // becomes %20.
  for (unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~' || (keepSlash && c == '/')) {
      out += char(c);
    } else {
      out += '%';
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

}  // namespace engine
