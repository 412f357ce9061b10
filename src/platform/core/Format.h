#pragma once
// Text formatting with numbered placeholders: Format("{0} of {1}", a, b).
// The game's log lines are written this way; an index with no argument is kept as is.
#include <charconv>
#include <sstream>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace engine {

namespace detail {
std::string FormatIndexed(std::string_view pattern, const std::vector<std::string>& args);

// Appends `pattern` to `out` with each {i} replaced by args[i] (anything viewable as text).
template <typename Args>
void AppendIndexed(std::string& out, std::string_view pattern, const Args& args) {
  const size_t count = std::size(args);
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c == '{') {
      size_t close = pattern.find('}', i);
      if (close != std::string_view::npos) {
        std::string_view inner = pattern.substr(i + 1, close - i - 1);
        size_t index = 0;
        auto [end, ec] = std::from_chars(inner.data(), inner.data() + inner.size(), index);
        if (ec == std::errc() && end == inner.data() + inner.size() && !inner.empty() && index < count) {
          out += std::string_view(std::data(args)[index]);
          i = close;
          continue;
        }
      }
    }
    out += c;
  }
}

// One argument's text as ToText writes it, without heap work: text is viewed,
// numbers and truth values are written into the argument itself.
class TextArg {
 public:
  template <typename T>
  TextArg(const T& value) {  // NOLINT: converts on purpose
    if constexpr (std::is_same_v<T, bool>) {
      text_ = value ? "True" : "False";
    } else if constexpr (std::is_convertible_v<const T&, std::string_view>) {
      text_ = std::string_view(value);
    } else if constexpr (std::is_same_v<T, char>) {
      buffer_[0] = value;
      text_ = std::string_view(buffer_, 1);
    } else if constexpr (std::is_integral_v<T>) {
      text_ = Written(std::to_chars(buffer_, buffer_ + sizeof buffer_, value));
    } else {
      static_assert(std::is_floating_point_v<T>, "text, a number or a truth value");
      // The stream's default: six significant digits, shortest of fixed and exponent form.
      text_ = Written(std::to_chars(buffer_, buffer_ + sizeof buffer_, value, std::chars_format::general, 6));
    }
  }
  TextArg(const TextArg&) = delete;
  TextArg& operator=(const TextArg&) = delete;
  operator std::string_view() const { return text_; }

 private:
  std::string_view Written(std::to_chars_result r) const { return {buffer_, size_t(r.ptr - buffer_)}; }
  char buffer_[40];
  std::string_view text_;
};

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
