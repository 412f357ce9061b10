#pragma once
// What a room client knows of the rooms: the lobby's list, the room it is in, its
// players, the objects created in it and the calls that arrive.
#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/rooms/Value.h"

namespace rooms {

struct RoomOptions {
  int maxPlayers = 2;
  bool visible = true;
  Table customProperties;
};

// One room as the lobby lists it.
struct RoomInfo {
  std::string name;
  int maxPlayers = 0;
  int playerCount = 0;  // seats taken, inactive players included
  bool open = true;
};

struct RoomPlayer {
  int32_t actor = 0;
  bool inactive = false;
  bool isLocal = false;
  Table properties;
};

// An object created through the room: every client in the room has a copy.
struct NetworkObject {
  int32_t viewId = 0;
  int32_t owner = 0;  // actor number of the creator
  std::string templateName;
  std::array<float, 3> position{};
  std::array<float, 4> rotation{0, 0, 0, 1};
  int32_t group = 0;
  Array data;
};

struct RemoteCall {
  int32_t sender = 0;  // actor number, stamped by the server
  int32_t viewId = 0;
  std::string method;
  Array args;
};

struct Room {
  std::string name;
  int maxPlayers = 0;
  bool open = true;
  int32_t masterActor = 0;
  std::map<int32_t, RoomPlayer> players;  // by actor number
  std::vector<NetworkObject> objects;

  const RoomPlayer* Player(int32_t actor) const;
  int ActiveCount() const;
};

}  // namespace rooms
