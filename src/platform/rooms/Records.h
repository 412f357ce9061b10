#pragma once
// Reading the arguments of a frame, and the records (players, objects, room list
// entries) that travel as arrays. Client and server share this file; a reader gives
// nothing when the value is not of the shape it needs.
#include <optional>
#include <string>

#include "platform/rooms/RoomTypes.h"
#include "platform/rooms/Value.h"

namespace rooms {

const std::string* ArgString(const Array& args, size_t i);
const Table* ArgTable(const Array& args, size_t i);
const Array* ArgArray(const Array& args, size_t i);
std::optional<int64_t> ArgInt(const Array& args, size_t i);
std::optional<bool> ArgBool(const Array& args, size_t i);
std::optional<int32_t> ArgPlayer(const Array& args, size_t i);

Value PlayerRecord(const RoomPlayer& player);
std::optional<RoomPlayer> ReadPlayerRecord(const Value& value);
Value ObjectRecord(const NetworkObject& object);
std::optional<NetworkObject> ReadObjectRecord(const Value& value);
Value RoomInfoRecord(const RoomInfo& info);
std::optional<RoomInfo> ReadRoomInfoRecord(const Value& value);

}  // namespace rooms
