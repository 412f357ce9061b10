/*
 * Checks and unpacks frame arguments, and converts players, objects and room list entries to and
 * from arrays. The Arg functions test the index before the type and answer a mismatch with null or
 * an empty optional, so a reader can fetch its fields first and test them together. Fields are
 * known only by position, so a change of order in a writer needs the same change in its reader.
 */
#include "platform/rooms/Records.h"

namespace rooms {

const std::string* ArgString(const Array& args, size_t i) {
  return i < args.size() ? args[i].Get<std::string>() : nullptr;
}
const Table* ArgTable(const Array& args, size_t i) {
  return i < args.size() ? args[i].Get<Table>() : nullptr;
}
const Array* ArgArray(const Array& args, size_t i) {
  return i < args.size() ? args[i].Get<Array>() : nullptr;
}
std::optional<int64_t> ArgInt(const Array& args, size_t i) {
  if (i >= args.size()) return std::nullopt;
  return args[i].AsInteger();
}
std::optional<bool> ArgBool(const Array& args, size_t i) {
  if (i >= args.size() || !args[i].Is<bool>()) return std::nullopt;
  return *args[i].Get<bool>();
}
std::optional<int32_t> ArgPlayer(const Array& args, size_t i) {
  if (i >= args.size() || !args[i].Is<PlayerRef>()) return std::nullopt;
  return args[i].Get<PlayerRef>()->actor;
}

namespace {
template <size_t N>
Value Floats(const std::array<float, N>& v) {
  Array out;
  for (float f : v) out.push_back(f);
  return out;
}
template <size_t N>
bool ReadFloats(const Array* a, std::array<float, N>& out) {
  // Needs exactly N elements, all of them floats. A failure halfway leaves `out` partly written,
  // so the caller has to discard it.
  if (!a || a->size() != N) return false;
  for (size_t i = 0; i < N; ++i) {
    const float* f = (*a)[i].Get<float>();
    if (!f) return false;
    out[i] = *f;
  }
  return true;
}
}  // namespace

Value PlayerRecord(const RoomPlayer& player) {
  return Array{player.actor, player.inactive, player.properties};
}

std::optional<RoomPlayer> ReadPlayerRecord(const Value& value) {
  const Array* a = value.Get<Array>();
  if (!a) return std::nullopt;
  auto actor = ArgInt(*a, 0);
  auto inactive = ArgBool(*a, 1);
  const Table* props = ArgTable(*a, 2);
  if (!actor || !inactive || !props) return std::nullopt;
  // The literal false fills a field that does not travel: which player is local differs for each
  // receiver, so the client works it out after reading.
  return RoomPlayer{int32_t(*actor), *inactive, false, *props};
}

Value ObjectRecord(const NetworkObject& o) {
  return Array{o.viewId, o.owner, o.templateName, Floats(o.position), Floats(o.rotation),
               o.group, o.data};
}

std::optional<NetworkObject> ReadObjectRecord(const Value& value) {
  const Array* a = value.Get<Array>();
  if (!a) return std::nullopt;
  NetworkObject o;
  auto view = ArgInt(*a, 0);
  auto owner = ArgInt(*a, 1);
  const std::string* name = ArgString(*a, 2);
  auto group = ArgInt(*a, 5);
  const Array* data = ArgArray(*a, 6);
  if (!view || !owner || !name || !group || !data) return std::nullopt;
  // ArgArray gives null for a missing or mistyped element, and ReadFloats refuses that just as it
  // refuses a wrong length.
  if (!ReadFloats(ArgArray(*a, 3), o.position) || !ReadFloats(ArgArray(*a, 4), o.rotation))
    return std::nullopt;
  o.viewId = int32_t(*view);
  o.owner = int32_t(*owner);
  o.templateName = *name;
  o.group = int32_t(*group);
  o.data = *data;
  return o;
}

Value RoomInfoRecord(const RoomInfo& info) {
  return Array{info.name, int32_t(info.maxPlayers), int32_t(info.playerCount), info.open};
}

std::optional<RoomInfo> ReadRoomInfoRecord(const Value& value) {
  const Array* a = value.Get<Array>();
  if (!a) return std::nullopt;
  const std::string* name = ArgString(*a, 0);
  auto max = ArgInt(*a, 1);
  auto count = ArgInt(*a, 2);
  auto open = ArgBool(*a, 3);
  if (!name || !max || !count || !open) return std::nullopt;
  return RoomInfo{*name, int(*max), int(*count), *open};
}

}  // namespace rooms
