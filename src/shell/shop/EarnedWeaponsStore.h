#pragma once
// The weapons the player owns, stored under "earnedWeapons" as {"earnedWeaponsID":[1,4]}.
// Absent: weapon 1 only (not stored until the first grant). A damaged value is
// logged and read as far as it can be (its whole numbers, and weapon 1), so the
// next save never drops a weapon the player had.
#include "gameplay/weapons/WeaponData.h"

class EarnedWeaponsStore {
 public:
  static EarnedWeapon Load();
  // Stores and flushes.
  static void Save(const EarnedWeapon& earned);
  static bool Owns(const EarnedWeapon& earned, int weaponId);
};
