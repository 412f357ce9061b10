#pragma once
// Which room server holds a room: rooms are independent, so several servers share one
// game by placing each room on a node by its name. The same name with the same nodes
// always gives the same node, and taking one node away moves only its own rooms.
#include <cstdint>
#include <string>
#include <vector>

namespace rooms {

struct RoomNode {
  std::string address;
  uint16_t port = 0;
  friend bool operator==(const RoomNode&, const RoomNode&) = default;
};

// The index in `nodes` of the node for `roomName`; `nodes` must not be empty.
size_t PlaceRoom(const std::string& roomName, const std::vector<RoomNode>& nodes);

}  // namespace rooms
