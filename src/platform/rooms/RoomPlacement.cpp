#include "platform/rooms/RoomPlacement.h"

namespace rooms {
namespace {

// FNV-1a, then a final mix so that nearby inputs spread over the whole range.
uint64_t Hash(const RoomNode& node, const std::string& room) {
  uint64_t h = 1469598103934665603ull;
  auto add = [&](unsigned char c) {
    h ^= c;
    h *= 1099511628211ull;
  };
  for (char c : node.address) add(static_cast<unsigned char>(c));
  add(0);
  add(static_cast<unsigned char>(node.port >> 8));
  add(static_cast<unsigned char>(node.port));
  add(0);
  for (char c : room) add(static_cast<unsigned char>(c));
  h ^= h >> 33;
  h *= 0xff51afd7ed558ccdull;
  h ^= h >> 33;
  return h;
}

}  // namespace

// Rendezvous hashing: every node scores the name, the highest score holds the room.
size_t PlaceRoom(const std::string& roomName, const std::vector<RoomNode>& nodes) {
  size_t best = 0;
  uint64_t bestScore = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    uint64_t score = Hash(nodes[i], roomName);
    if (i == 0 || score > bestScore) {
      best = i;
      bestScore = score;
    }
  }
  return best;
}

}  // namespace rooms
