#pragma once
// The game's command line.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/Clock.h"
#include "platform/render/WindowRenderer.h"

struct CommandLine {
  std::string scene;  // empty: the first scene, or "Main" with --level / --autoplay
  std::optional<int64_t> frames;
  bool headless = false;
  std::string screenshot;
  std::string dataDir;
  std::string assetsDir;
  std::optional<uint64_t> seed;
  bool verbose = false;
  bool offline = false;  // the network counts as unreachable
  std::string server;    // a shared backend ("http://host:port"); empty: the configured or embedded one
  std::optional<int> level;  // start this simple level at once
  bool autoplay = false;     // a built-in player plays
  bool autothrow = false;    // a built-in player plays every level the game starts; the run goes on
  float skill = 1;           // the built-in player's skill, 0..1 (1: sharpest; 0.5: a casual player)
  std::string challenge;     // "boss" or "time": start the current challenge of that kind
  std::optional<int> challengeIndex;  // with --challenge: this one (1 = the first) becomes current
  engine::WindowRenderer renderer = engine::WindowRenderer::Auto;  // how the window draws
  std::optional<engine::LocalDateTime> now;  // the date and time the game reads at start
  std::string ads;           // what the rewarded videos do: ready, none, fail or skip
  std::string challengeDemoWait;  // challenge-demo: wait for a challenge, telling this file one's user id
  std::string challengeDemoAsk;   // challenge-demo: challenge the user this file names
  std::string roomDemo;           // room-demo: the room to meet the other player in
  std::string roomServer;         // a shared room service ("host:port"); empty: the configured or embedded one
  bool help = false;
};

struct ParseResult {
  CommandLine options;
  std::string error;  // empty when the line was understood
};

ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string UsageText();
