#pragma once
// The unlocked level numbers of the map under "UnlockedLevels", as
// {"unlockedLevels":[1,2,3]}. Absent: only level 1. A value that is not valid
// JSON is logged and read as that default; it is replaced at the next save.
#include <vector>

#include "platform/data/Fields.h"

struct UnlockedLevels {
  std::vector<int> unlockedLevels;
  static void Describe(engine::Fields<UnlockedLevels>& f) { f.Field("unlockedLevels", &UnlockedLevels::unlockedLevels); }
};

class UnlockedLevelsStore {
 public:
  static UnlockedLevels Load();
  static void Save(const UnlockedLevels& levels);
  static bool Contains(const UnlockedLevels& levels, int level);
};
