#pragma once
// The cat's costume, and the region of the map a level lies in.
#include <string>
#include <utility>
#include <vector>

#include "platform/data/Codec.h"

enum class Countries { USA = 0, Japan = 1, Normal = 2, France = 3, Boss = 4, Italian = 5 };

template <>
struct engine::EnumNames<Countries> {
  static std::vector<std::pair<std::string, Countries>> Get() {
    return {{"USA", Countries::USA},       {"Japan", Countries::Japan}, {"Normal", Countries::Normal},
            {"France", Countries::France}, {"Boss", Countries::Boss},   {"Italian", Countries::Italian}};
  }
};

// The costume the map's cat wears on a waypoint of its path: the regions of the map.
Countries CountryOfWayPoint(int wayPointIndex);
