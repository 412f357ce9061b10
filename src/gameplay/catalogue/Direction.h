/*
 * Lists the turning modes and pairs each with its text name, so a new mode needs an entry in both.
 */
#pragma once
// How the food turns during a stage.
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Codec.h"

enum class Direction { Left = 0, Right = 1, Variable = 2 };

template <>
struct engine::EnumNames<Direction> {
  static std::vector<std::pair<std::string, Direction>> Get() {
    return {{"Left", Direction::Left}, {"Right", Direction::Right}, {"Variable", Direction::Variable}};
  }
};
