/*
 * Splits path text into checked segments, joins them again, and decodes percent escapes.
 * ParseTreePath passes each piece through ValidSegment, which Service also calls alone for an
 * avatar's uid and for the member names of an update. Decoding has to come before parsing: "%" is
 * an allowed character, so an undecoded "a%2Fb" would pass as one segment.
 */
#include "backend/TreePath.h"

namespace backend {

std::string TreePath::Text() const {
  std::string out;
  for (size_t i = 0; i < segments.size(); ++i) {
    if (i) out += '/';
    out += segments[i];
  }
  return out;
}

// Checks neither the segment nor the depth; the caller must do both, as Tree does for PATCH.
TreePath TreePath::Child(const std::string& segment) const {
  TreePath p = *this;
  p.segments.push_back(segment);
  return p;
}

bool ValidSegment(std::string_view s, std::string& error) {
  if (s.empty()) {
    error = "empty path segment";
    return false;
  }
  if (s == "." || s == "..") {
    error = "path segment \"" + std::string(s) + "\" is not allowed";
    return false;
  }
  // The bytes must be unsigned: where char is signed, UTF-8 bytes from 0x80 up would be negative
  // and be refused as control characters.
  for (unsigned char c : s) {
    if (c < 0x20 || c == 0x7f) {
      error = "control character in path";
      return false;
    }
    if (c == '.' || c == '#' || c == '$' || c == '[' || c == ']' || c == '/' || c == '\\') {
      error = std::string("character '") + char(c) + "' is not allowed in a path";
      return false;
    }
  }
  return true;
}

std::optional<TreePath> ParseTreePath(std::string_view text, std::string& error) {
  // Measured before the outer slashes are trimmed, so they count too.
  if (text.size() > kMaxPathBytes) {
    error = "path longer than " + std::to_string(kMaxPathBytes) + " bytes";
    return std::nullopt;
  }
  while (!text.empty() && text.front() == '/') text.remove_prefix(1);
  while (!text.empty() && text.back() == '/') text.remove_suffix(1);
  TreePath path;
  while (!text.empty()) {
    size_t slash = text.find('/');
    std::string_view seg = text.substr(0, slash);
    // A doubled slash inside, as in "a//b", gives an empty segment and fails here. Text of slashes
    // only never gets this far and yields the root.
    if (!ValidSegment(seg, error)) return std::nullopt;
    path.segments.emplace_back(seg);
    if (path.segments.size() > kMaxPathSegments) {
      error = "path deeper than " + std::to_string(kMaxPathSegments) + " segments";
      return std::nullopt;
    }
    if (slash == std::string_view::npos) break;
    text.remove_prefix(slash + 1);
  }
  return path;
}

// `in` must not view `out`, which is cleared first. After a false return `out` holds what was
// decoded up to the broken escape.
bool PercentDecode(std::string_view in, std::string& out, bool plusIsSpace) {
  out.clear();
  auto hex = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  for (size_t i = 0; i < in.size(); ++i) {
    if (in[i] == '%') {
      // Both digits must be present: "%4" fails, while "%41" gives 4 * 16 + 1 = 65, the letter A.
      if (i + 2 >= in.size()) return false;
      int hi = hex(in[i + 1]), lo = hex(in[i + 2]);
      if (hi < 0 || lo < 0) return false;
      out += char(hi * 16 + lo);
      i += 2;
    } else if (plusIsSpace && in[i] == '+') {
      out += ' ';
    } else {
      out += in[i];
    }
  }
  return true;
}

}  // namespace backend
