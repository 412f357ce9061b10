#pragma once
// Everything a room server can be told. The defaults are the game's; tests shorten
// the times so a time-out can be watched in a fraction of a second.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/rooms/NetHost.h"

namespace roomserver {

struct RoomServerSettings {
  std::string address = "127.0.0.1";
  uint16_t port = 0;  // 0: the system picks one; RoomServer::port() tells which
  std::string appVersion = "1";
  size_t maxPeers = 4000;  // ENet takes at most 4095
  size_t maxRooms = 20000;
  int maxPlayersPerRoom = 16;

  // Link time-outs while entering (connecting, in the lobby) and once in a room.
  rooms::PeerTimeouts enteringTimeouts{8000, 3, 10};
  rooms::PeerTimeouts roomTimeouts{10000, 3, 10};
  uint32_t helloTimeoutMs = 8000;  // a peer that has not said who it is by then is dropped
  uint32_t playerTtlMs = 120000;   // how long a player who left stays inactive in its room

  // Per peer: frame size, properties size and message rates; breaking one drops the peer.
  size_t maxFrameBytes = 4096;
  size_t maxPropertiesBytes = 2048;
  size_t maxNameLength = 64;
  size_t maxObjectsPerRoom = 256;
  double messagesPerSecond = 200;
  double messageBurst = 400;
  double bytesPerSecond = 64 * 1024;
  double byteBurst = 128 * 1024;
  // Rooms one connection may create: each outlives its creator by the players' time to
  // live, so an unbounded stream of them would crowd everyone else out.
  double roomCreationsPerMinute = 30;
  double roomCreationBurst = 10;

  // After the last datagram the loop keeps reading without sleeping for this long: a
  // thread woken from sleep by each datagram adds the system's wake-up time to the
  // relay. 0 for a server that shares its machine's cores with the game.
  uint32_t spinAfterTrafficUs = 0;

  uint32_t roomListIntervalMs = 100;  // lobby lists are sent at most this often
  size_t maxListedRooms = 100;
  int verifierThreads = 4;
};

}  // namespace roomserver
