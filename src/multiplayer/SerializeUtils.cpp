/*
 * Converts round values to fixed-size byte blocks and back, and wraps them as room values tagged
 * with a type code. Writing goes from struct to bytes to CustomValue; reading checks the code,
 * then the exact size, and only then the fields. A mismatch yields an empty optional instead of a
 * partly filled value. Writers and readers share the offsets by convention only, so a layout
 * change must be made on both sides.
 */
#include "multiplayer/SerializeUtils.h"

#include "platform/rooms/WireCodec.h"

namespace {

// Counts towards the fixed size: 4+4+4 bytes, then 44, then 4+4+2 make the 66 of RoundResultSize.
constexpr int32_t kRoundResultBlock = 44;  // an opaque block, always zero

// Writes 12 bytes: time at 0, x at 4, y at 8. GetAttack reads the same offsets, and time comes
// first although the struct declares place first.
void PutAttack(rooms::Bytes& out, const AttackChoice& a) {
  rooms::PutI32(out, a.time);
  rooms::PutF32(out, a.place.x);
  rooms::PutF32(out, a.place.y);
}

// Reads 12 bytes without checking the length, so callers must have verified the size.
AttackChoice GetAttack(const uint8_t* p) {
  AttackChoice a;
  a.time = rooms::GetI32(p);
  a.place.x = rooms::GetF32(p + 4);
  a.place.y = rooms::GetF32(p + 8);
  return a;
}

// Fills what is left of a fixed block with zeros, so no old bytes go out.
void PadTo(rooms::Bytes& out, size_t size) { out.resize(size, 0); }

// Empty when the value isn't a custom one or carries another code; otherwise the reader decides by
// size and content.
template <typename T, typename Read>
std::optional<T> FromCustom(const rooms::Value& value, uint8_t code, Read read) {
  const rooms::CustomValue* c = value.Get<rooms::CustomValue>();
  if (!c || c->code != code) return std::nullopt;
  return read(c->bytes.data(), c->bytes.size());
}

// All or nothing: one unreadable item discards the whole list. An empty array is valid and gives
// an empty vector, which differs from the empty optional for a value that is no array.
template <typename T, typename Read>
std::optional<std::vector<T>> ListFrom(const rooms::Value& value, Read read) {
  const rooms::Array* a = value.Get<rooms::Array>();
  if (!a) return std::nullopt;
  std::vector<T> out;
  for (const rooms::Value& item : *a) {
    auto v = read(item);
    if (!v) return std::nullopt;
    out.push_back(*v);
  }
  return out;
}

}  // namespace

// Each type is registered with a check that tells whether a block of that code can be decoded,
// using the same readers as the rest of the class.
void SerializeUtils::RegisterRoomTypes(rooms::RoomClient& client) {
  client.RegisterType(AttackChoiceCode, [](const rooms::Bytes& b) {
    return DeserializeAttackChoice(b.data(), b.size()).has_value();
  });
  client.RegisterType(DefenseChoiceCode, [](const rooms::Bytes& b) {
    return DeserializeDefenseChoice(b.data(), b.size()).has_value();
  });
  client.RegisterType(RoundResultCode, [](const rooms::Bytes& b) {
    return DeserializeRoundResult(b.data(), b.size()).has_value();
  });
}

rooms::Bytes SerializeUtils::SerializeAttackChoice(const AttackChoice& value) {
  rooms::Bytes out;
  PutAttack(out, value);
  // The fields take 12 bytes, so 4 zero bytes bring the block to 16.
  PadTo(out, AttackChoiceSize);
  return out;
}

rooms::Bytes SerializeUtils::SerializeDefenseChoice(const DefenseChoice& value) {
  rooms::Bytes out;
  PutAttack(out, value.attack);
  rooms::PutF32(out, value.efficient);
  rooms::PutF32(out, value.reactMultiplier);
  // 12 bytes of attack and two 4-byte floats make 20; 4 zero bytes bring the block to 24.
  PadTo(out, DefenseChoiceSize);
  return out;
}

rooms::Bytes SerializeUtils::SerializeRoundResult(const RoundResult& value) {
  rooms::Bytes out;
  rooms::PutI32(out, value.playerID);
  rooms::PutI32(out, value.roundValue);
  // The block's length is written ahead of it, and the reader insists on this same number.
  rooms::PutI32(out, kRoundResultBlock);
  out.resize(out.size() + kRoundResultBlock, 0);
  rooms::PutI32(out, value.health);
  rooms::PutI32(out, value.damage);
  // Two closing zero bytes fill positions 64 and 65; the reader doesn't look at them.
  rooms::PutU16(out, 0);
  return out;
}

std::optional<AttackChoice> SerializeUtils::DeserializeAttackChoice(const uint8_t* data, size_t count) {
  // The exact size is what makes the unchecked reads in GetAttack stay inside the data.
  if (count != AttackChoiceSize) return std::nullopt;
  return GetAttack(data);
}

std::optional<DefenseChoice> SerializeUtils::DeserializeDefenseChoice(const uint8_t* data, size_t count) {
  if (count != DefenseChoiceSize) return std::nullopt;
  DefenseChoice d;
  d.attack = GetAttack(data);
  // The two floats follow the 12 bytes of the attack.
  d.efficient = rooms::GetF32(data + 12);
  d.reactMultiplier = rooms::GetF32(data + 16);
  return d;
}

// The size is compared first, and the short circuit keeps the read at offset 8 from running on a
// shorter block.
std::optional<RoundResult> SerializeUtils::DeserializeRoundResult(const uint8_t* data, size_t count) {
  // The block's length is the peer's word: it must be the one the layout has.
  if (count != RoundResultSize || rooms::GetI32(data + 8) != kRoundResultBlock) return std::nullopt;
  RoundResult r;
  r.playerID = rooms::GetI32(data);
  r.roundValue = rooms::GetI32(data + 4);
  // Skips the 12 bytes before the block and the block itself: 12 + 44 = 56, with damage at 60.
  r.health = rooms::GetI32(data + 12 + kRoundResultBlock);
  r.damage = rooms::GetI32(data + 16 + kRoundResultBlock);
  return r;
}

rooms::Value SerializeUtils::ToValue(const AttackChoice& v) {
  return rooms::CustomValue{AttackChoiceCode, SerializeAttackChoice(v)};
}
rooms::Value SerializeUtils::ToValue(const DefenseChoice& v) {
  return rooms::CustomValue{DefenseChoiceCode, SerializeDefenseChoice(v)};
}
rooms::Value SerializeUtils::ToValue(const RoundResult& v) {
  return rooms::CustomValue{RoundResultCode, SerializeRoundResult(v)};
}
// Each element becomes its own tagged value, in the same order, so AttackChoicesFrom can check
// them one by one.
rooms::Value SerializeUtils::ToValue(const std::vector<AttackChoice>& values) {
  rooms::Array out;
  for (const AttackChoice& v : values) out.push_back(ToValue(v));
  return out;
}
rooms::Value SerializeUtils::ToValue(const std::vector<DefenseChoice>& values) {
  rooms::Array out;
  for (const DefenseChoice& v : values) out.push_back(ToValue(v));
  return out;
}

std::optional<AttackChoice> SerializeUtils::AttackChoiceFrom(const rooms::Value& value) {
  return FromCustom<AttackChoice>(value, AttackChoiceCode, DeserializeAttackChoice);
}
std::optional<DefenseChoice> SerializeUtils::DefenseChoiceFrom(const rooms::Value& value) {
  return FromCustom<DefenseChoice>(value, DefenseChoiceCode, DeserializeDefenseChoice);
}
std::optional<RoundResult> SerializeUtils::RoundResultFrom(const rooms::Value& value) {
  return FromCustom<RoundResult>(value, RoundResultCode, DeserializeRoundResult);
}
// Reuses the single-value reader for each item, so code and size are checked per element.
std::optional<std::vector<AttackChoice>> SerializeUtils::AttackChoicesFrom(const rooms::Value& value) {
  return ListFrom<AttackChoice>(value, AttackChoiceFrom);
}
std::optional<std::vector<DefenseChoice>> SerializeUtils::DefenseChoicesFrom(const rooms::Value& value) {
  return ListFrom<DefenseChoice>(value, DefenseChoiceFrom);
}
