#pragma once
// A path in the realtime tree: segments joined by "/". Only printable segments
// without ".", "..", control characters or the tree's reserved characters.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace backend {

struct TreePath {
  std::vector<std::string> segments;  // empty: the root

  std::string Text() const;  // "a/b/c"; "" for the root
  TreePath Child(const std::string& segment) const;
  bool IsRoot() const { return segments.empty(); }
};

constexpr size_t kMaxPathBytes = 512;
constexpr size_t kMaxPathSegments = 16;

// Parses a decoded path ("a/b", leading and trailing "/" allowed). nullopt with
// `error` set when a segment is empty, "." or "..", holds a control character or
// one of . # $ [ ], or the path is too long.
std::optional<TreePath> ParseTreePath(std::string_view text, std::string& error);

// One segment alone (a member name of an update).
bool ValidSegment(std::string_view segment, std::string& error);

// Percent-decoding of a URL path or query part (there "+" is a space); false on
// a broken escape.
bool PercentDecode(std::string_view in, std::string& out, bool plusIsSpace);

}  // namespace backend
