#pragma once
// This room server's place in the game's directory of room servers, kept by the
// backend: a thread of its own reports in every interval (where players reach this
// node and the rooms its lobbies list) and keeps the backend's answer, the nodes that
// share the game and their rooms. The network loop only swaps snapshots with it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/rooms/RoomPlacement.h"
#include "platform/rooms/RoomTypes.h"

namespace roomserver {

using LobbyRooms = std::map<std::string, std::vector<rooms::RoomInfo>>;

struct DirectoryNode {
  rooms::RoomNode node;
  LobbyRooms lobbies;
};

struct DirectorySettings {
  std::string backendHost;
  std::string backendPort;
  std::string secret;  // the servers' shared secret; never logged
  rooms::RoomNode self;  // where players reach this node
  std::chrono::milliseconds interval{1000};
};

class NodeDirectory {
 public:
  explicit NodeDirectory(DirectorySettings settings);
  ~NodeDirectory();
  NodeDirectory(const NodeDirectory&) = delete;
  NodeDirectory& operator=(const NodeDirectory&) = delete;

  // The rooms this node's lobbies list; the next report carries them.
  void Publish(LobbyRooms lobbies);
  // Changes each time the backend's answer does.
  uint64_t version() const { return version_; }
  std::vector<DirectoryNode> Nodes() const;
  const rooms::RoomNode& self() const { return settings_.self; }

  // The backend's answer {"nodes": [{"address", "port", "lobbies"}]}; nothing when broken.
  static std::optional<std::vector<DirectoryNode>> ReadAnswer(const std::string& body);

 private:
  void Loop();
  // One report; the answer's body, or nothing (and `error`) when it failed.
  std::optional<std::string> Report(const std::string& body, std::string& error);

  DirectorySettings settings_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  bool stop_ = false;
  LobbyRooms published_;
  std::vector<DirectoryNode> nodes_;
  std::atomic<uint64_t> version_{0};
  std::thread thread_;
};

}  // namespace roomserver
