#pragma once
// The players of the room load: two per room, each calling the other at a steady
// rate and noting how long each call took to arrive.
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/rooms/RoomClient.h"
#include "platform/rooms/RoomPlacement.h"

namespace roomload {

struct LoadSettings {
  double callsPerSecond = 20;
  double seconds = 10;
  int batch = 1;             // calls made in one tick, at the same rate overall
  bool textMethods = false;  // method names as text instead of the connection's codes
  // Service every player in turn and sleep between sweeps, instead of waking a player
  // when its socket has data: the sweep's own delay then adds to every figure.
  bool sweep = false;
};

// What one thread of players saw while the calls ran.
struct LoadResult {
  std::vector<int64_t> latencies;  // ns from the call to its arrival at the other player
  int64_t sent = 0, received = 0, dropped = 0;
  uint64_t wireSent = 0, wireReceived = 0;  // the clients' bytes on the wire meanwhile
  double busySeconds = 0;  // calling and servicing, not waiting for data
};

struct LoadRoom {
  std::string name;
  rooms::RoomNode node;  // the server its name places it on
};

// Shared by the threads: they all get in first, then all call together.
struct LoadStart {
  std::atomic<int> ready{0};
  std::atomic<bool> go{false};
  std::atomic<bool> failed{false};  // a player could not get into its room
};

// Fills `rooms` (both players of each) from this thread, waits for `start.go`, then
// makes calls for `settings.seconds`. `nodes` are every server's, for placing rooms.
LoadResult RunPlayers(const std::vector<LoadRoom>& rooms, const std::vector<rooms::RoomNode>& nodes,
                      const LoadSettings& settings, LoadStart& start);

}  // namespace roomload
