/*
 * Finds a room's players by actor number, null when absent, and counts those who are not inactive.
 */
#include "platform/rooms/RoomTypes.h"

namespace rooms {

const RoomPlayer* Room::Player(int32_t actor) const {
  auto it = players.find(actor);
  return it == players.end() ? nullptr : &it->second;
}

int Room::ActiveCount() const {
  int n = 0;
  for (const auto& [actor, player] : players) n += player.inactive ? 0 : 1;
  return n;
}

}  // namespace rooms
