#pragma once
// The unlocked level numbers of the map under "UnlockedLevels", as
// {"unlockedLevels":[1,2,3]}. Absent: only level 1. A damaged value is read as far
// as it can be (the numbers of its list; unknown members are ignored), logged, and
// its text kept in UnlockedLevels.unread.txt beside the settings; the next save
// writes what was read, never less.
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
