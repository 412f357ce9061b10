#pragma once
// The round values as custom wire types of the room service: AttackChoice (code 65,
// 16 bytes), DefenseChoice (68, 24 bytes), RoundResult (82, 66 bytes), big-endian.
// Spare bytes are written as zeros; a reader takes only a block of exactly its size.
#include <cstdint>
#include <optional>
#include <vector>

#include "multiplayer/RoundTypes.h"
#include "platform/rooms/RoomClient.h"
#include "platform/rooms/Value.h"

class SerializeUtils {
 public:
  static constexpr uint8_t AttackChoiceCode = 65;   // "A"
  static constexpr uint8_t DefenseChoiceCode = 68;  // "D"
  static constexpr uint8_t RoundResultCode = 82;    // "R"
  static constexpr size_t AttackChoiceSize = 16;
  static constexpr size_t DefenseChoiceSize = 24;
  static constexpr size_t RoundResultSize = 66;

  // Registers the three types with the room client (on entering each room).
  static void RegisterRoomTypes(rooms::RoomClient& client);

  static rooms::Bytes SerializeAttackChoice(const AttackChoice& value);
  static rooms::Bytes SerializeDefenseChoice(const DefenseChoice& value);
  static rooms::Bytes SerializeRoundResult(const RoundResult& value);
  static std::optional<AttackChoice> DeserializeAttackChoice(const uint8_t* data, size_t count);
  static std::optional<DefenseChoice> DeserializeDefenseChoice(const uint8_t* data, size_t count);
  static std::optional<RoundResult> DeserializeRoundResult(const uint8_t* data, size_t count);

  // As room values (remote-call arguments), and back; nothing when the value is not one.
  static rooms::Value ToValue(const AttackChoice& value);
  static rooms::Value ToValue(const DefenseChoice& value);
  static rooms::Value ToValue(const RoundResult& value);
  static rooms::Value ToValue(const std::vector<AttackChoice>& values);
  static rooms::Value ToValue(const std::vector<DefenseChoice>& values);
  static std::optional<AttackChoice> AttackChoiceFrom(const rooms::Value& value);
  static std::optional<DefenseChoice> DefenseChoiceFrom(const rooms::Value& value);
  static std::optional<RoundResult> RoundResultFrom(const rooms::Value& value);
  static std::optional<std::vector<AttackChoice>> AttackChoicesFrom(const rooms::Value& value);
  static std::optional<std::vector<DefenseChoice>> DefenseChoicesFrom(const rooms::Value& value);
};
