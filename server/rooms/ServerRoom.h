#pragma once
// One room as the server holds it: its seats (actors), their properties, the objects
// created in it, and who its master is.
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/rooms/NetHost.h"
#include "platform/rooms/RoomTypes.h"

namespace roomserver {

struct Actor {
  int32_t number = 0;
  std::string userId;
  rooms::PeerId peer = 0;  // 0 while inactive
  bool inactive = false;
  std::chrono::steady_clock::time_point inactiveUntil;
  rooms::Table properties;
  int32_t nextView = 1;
};

struct ServerRoom {
  std::string name;
  std::string lobby;
  int maxPlayers = 2;
  bool visible = true;
  bool open = true;
  rooms::Table customProperties;
  std::map<int32_t, Actor> actors;  // by number, so the lowest comes first
  std::vector<rooms::NetworkObject> objects;
  int32_t masterActor = 0;
  int32_t nextActor = 1;

  Actor* FindUser(const std::string& userId);
  bool HasActive() const;
  // Peers of the active players, leaving out `except`.
  std::vector<rooms::PeerId> ActivePeers(int32_t except = 0) const;
  // The lowest active actor, when there is one.
  std::optional<int32_t> FirstActive() const;
  bool HasView(int32_t viewId) const;
  rooms::RoomInfo Info() const;
  rooms::RoomPlayer PlayerOf(const Actor& actor) const;
};

}  // namespace roomserver
