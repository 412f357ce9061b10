#include "platform/core/Format.h"

#include <cctype>
#include <charconv>

namespace engine::detail {

std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args) {
  std::string out;
  out.reserve(pattern.size() + 16);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view inner = pattern.substr(i + 1, close - i - 1);
        size_t index = 0;
        auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
        if (ec == std::errc() && end == inner.data() + inner.size() && !inner.empty() &&
            index < args.size()) {
          out += args[index];
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
  return out;
}

}  // namespace engine::detail

namespace engine {

std::string PercentEncode(std::string_view text, bool keepSlash) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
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
