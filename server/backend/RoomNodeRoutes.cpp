// The directory of room servers, for the room servers themselves: each reports in
// with where players reach it and the rooms its lobbies list, and hears back every
// node whose report still holds. Only a caller with the servers' shared secret.
#include <sodium.h>

#include "backend/Service.h"

namespace backend {

namespace {

constexpr size_t kMaxLobbies = 16;
// CheckLobbies spells out 100 and 128 in its refusals, so a change to these limits has to be made
// there too.
constexpr size_t kMaxRoomsPerLobby = 100;
// Counted in bytes, as std::string::size() does, so a non-ASCII letter in UTF-8 uses up more than
// one.
constexpr size_t kMaxName = 128;

// The sizes are compared first because sodium_memcmp reads secret.size() bytes from both buffers.
// Its running time does not depend on where the bytes differ.
bool SecretMatches(const std::string& given, const std::string& secret) {
  return given.size() == secret.size() && sodium_memcmp(given.data(), secret.data(), secret.size()) == 0;
}

// {lobby: [[name, max, count, open], ...]} within bounds, or why not.
std::string CheckLobbies(const Json& lobbies) {
  if (!lobbies.is_object()) return "\"lobbies\" must be an object";
  if (lobbies.size() > kMaxLobbies) return "too many lobbies";
  for (auto& [lobby, rooms] : lobbies.items()) {
    if (lobby.empty() || lobby.size() > kMaxName) return "a lobby name must have 1 to 128 characters";
    if (!rooms.is_array() || rooms.size() > kMaxRoomsPerLobby) return "a lobby lists at most 100 rooms";
    for (const Json& room : rooms) {
      // The order matters: the size is known to be 4 before any index is used, and the type of
      // room[0] before get<std::string>(), which throws on anything else. ["Arena", 8, 3, true]
      // passes.
      bool ok = room.is_array() && room.size() == 4 && room[0].is_string() &&
                room[0].get<std::string>().size() <= kMaxName && room[1].is_number_integer() &&
                room[2].is_number_integer() && room[3].is_boolean();
      if (!ok) return "a room is [name, max players, player count, open]";
      int64_t max = room[1].get<int64_t>(), count = room[2].get<int64_t>();
      if (max < 0 || max > 255 || count < 0 || count > 255) return "player counts are 0 to 255";
    }
  }
  return "";
}

}  // namespace

Response Service::RoomNodes(const Request& req) {
  // This has to come before the token check: with an empty secret, a bare "Bearer " would leave an
  // empty token of equal size and match.
  if (settings_.serverSecret.empty()) return ErrorAnswer(req, 404, 0, "no such route");
  const std::string prefix = "Bearer ";
  // A header shorter than the prefix already compares unequal here, so substr() below never starts
  // past its end.
  if (req.authorization.compare(0, prefix.size(), prefix) != 0 ||
      !SecretMatches(req.authorization.substr(prefix.size()), settings_.serverSecret))
    return ErrorAnswer(req, 401, kInvalidToken, "room servers only");
  if (req.method != "POST") return ErrorAnswer(req, 405, 0, "use POST");
  Response refusal;
  auto body = Body(req, refusal);
  if (!body) return refusal;
  std::string error;
  if (!OnlyMembers(*body, {"address", "port", "lobbies"}, error)) return ErrorAnswer(req, 400, 0, error);
  // A missing member turns into null, which the type checks below refuse like any other wrong
  // type.
  const Json address = body->value("address", Json());
  const Json port = body->value("port", Json());
  if (!address.is_string() || address.get<std::string>().empty() || address.get<std::string>().size() > 255)
    return ErrorAnswer(req, 400, 0, "\"address\" must be a host name or address");
  if (!port.is_number_integer() || port.get<int64_t>() < 1 || port.get<int64_t>() > 65535)
    return ErrorAnswer(req, 400, 0, "\"port\" must be 1 to 65535");
  // Leaving out "lobbies" is allowed and counts as a node that lists none.
  const Json lobbies = body->value("lobbies", Json::object());
  error = CheckLobbies(lobbies);
  if (!error.empty()) return ErrorAnswer(req, 400, 0, error);

  // One clock reading serves both the expiry and the listing. With roomNodeSeconds at 30, a report
  // at 1000 is stored with 1030 as its end. Storing comes before listing, so the list is read from
  // a store that already holds this report.
  int64_t now = NowSeconds();
  store_->PutRoomNode({address.get<std::string>(), port.get<int64_t>(), lobbies.dump(),
                       now + settings_.roomNodeSeconds});
  Json nodes = Json::array();
  for (const RoomNodeRecord& n : store_->LiveRoomNodes(now)) {
    std::string ignored;
    auto rooms = ParseJson(n.lobbyRooms, 8, ignored);
    // Lobbies were stored as text by dump() and are parsed again here. Text that does not parse
    // gives that node an empty object, so one bad record does not spoil the answer for the others.
    nodes.push_back({{"address", n.address}, {"port", n.port}, {"lobbies", rooms ? *rooms : Json::object()}});
  }
  return JsonAnswer(200, {{"nodes", nodes}});
}

}  // namespace backend
