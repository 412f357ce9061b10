#pragma once
// Text formatting with numbered placeholders: Format("{0} of {1}", a, b).
// The game's log lines are written this way; an index with no argument is kept as is.
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

namespace detail {
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

template <typename T>
std::string ToText(const T& value) {
  if constexpr (std::is_same_v<T, bool>) {
    return value ? "True" : "False";
  } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
    return std::string(std::string_view(value));
  } else {
    std::ostringstream out;
    out << value;
    return out.str();
  }
}
}  // namespace detail

// `text` with every byte but letters, digits and - _ . ~ (and / when kept) written as %XX:
// one value of an address's path or query.
std::string PercentEncode(std::string_view text, bool keepSlash = false);

template <typename... Args>
std::string Format(std::string_view pattern, const Args&... args) {
  return detail::FormatIndexed(pattern, {detail::ToText(args)...});
}

}  // namespace engine
