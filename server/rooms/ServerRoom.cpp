/*
 * Answers questions about one room's seats and objects by scanning its containers. The actors map
 * is ordered by number, so scans run from the lowest up, which FirstActive relies on.
 */
#include "server/rooms/ServerRoom.h"

#include <algorithm>

namespace roomserver {

// Finds inactive seats too. The pointer leads into the map and holds until that actor is erased.
Actor* ServerRoom::FindUser(const std::string& userId) {
  for (auto& [n, a] : actors)
    if (a.userId == userId) return &a;
  return nullptr;
}

bool ServerRoom::HasActive() const {
  return std::any_of(actors.begin(), actors.end(), [](const auto& a) { return !a.second.inactive; });
}

std::vector<rooms::PeerId> ServerRoom::ActivePeers(int32_t except) const {
  std::vector<rooms::PeerId> peers;
  for (const auto& [n, a] : actors)
    if (!a.inactive && n != except) peers.push_back(a.peer);
  return peers;
}

std::optional<int32_t> ServerRoom::FirstActive() const {
  for (const auto& [n, a] : actors)
    if (!a.inactive) return n;
  return std::nullopt;
}

bool ServerRoom::HasView(int32_t viewId) const {
  return std::any_of(objects.begin(), objects.end(),
                     [&](const rooms::NetworkObject& o) { return o.viewId == viewId; });
}

// Inactive seats count as players: two active and one inactive give 3.
rooms::RoomInfo ServerRoom::Info() const {
  return rooms::RoomInfo{name, maxPlayers, int(actors.size()), open};
}

rooms::RoomPlayer ServerRoom::PlayerOf(const Actor& a) const {
  return rooms::RoomPlayer{a.number, a.inactive, false, a.properties};
}

}  // namespace roomserver
