#pragma once
// The values an attack-and-defence round moves between the players.
#include <cstdint>

#include <glm/vec2.hpp>

enum class RoundType : int32_t { Unknown = 0, Attack = 1, Defense = 2 };

struct AttackChoice {
  glm::vec2 place{0.0f, 0.0f};  // where the attack lands
  int32_t time = 0;             // milliseconds from the start of the defence
  friend bool operator==(const AttackChoice&, const AttackChoice&) = default;
};

struct DefenseChoice {
  AttackChoice attack;
  float efficient = 0.0f;
  float reactMultiplier = 0.0f;  // share of the attack that got through

  bool IsTotallyDefended() const { return reactMultiplier == 0.0f; }
  bool IsPartiallyDefended() const { return reactMultiplier > 0.0f && reactMultiplier < 1.0f; }
  bool IsMissed() const { return reactMultiplier == 1.0f; }
  friend bool operator==(const DefenseChoice&, const DefenseChoice&) = default;
};

struct RoundResult {
  int32_t playerID = 0;  // the player's actor number
  int32_t roundValue = 0;
  int32_t health = 0;
  int32_t damage = 0;
  friend bool operator==(const RoundResult&, const RoundResult&) = default;
};
