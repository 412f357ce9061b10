#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct CommandLine {
  std::string scene = "Empty";
  std::optional<int64_t> frames;
  bool headless = false;
  std::string screenshot;
  std::string dataDir;
  std::string assetsDir;
  std::optional<uint64_t> seed;
  bool verbose = false;
  bool offline = false;  // the network counts as unreachable
  std::optional<int> level;  // start this simple level at once
  bool autoplay = false;     // a built-in player plays
  bool help = false;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
