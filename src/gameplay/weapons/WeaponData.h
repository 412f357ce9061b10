/*
 * Describes the weapons on offer and the ids of those earned, as plain records without behaviour.
 * Each record's Describe pairs a stored field name with its member for the engine's data layer,
 * and EnumNames does the same for the rotation values, so data can name them in words.
 */
#pragma once
// The weapon catalogue "WeaponsData" and the list of weapons the player owns.
#include <string>
#include <vector>

#include "platform/data/Codec.h"
#include "platform/data/DataTypes.h"
#include "platform/data/Fields.h"

enum class RotationType { None = 0, Clockwise = 1, CounterClockwise = 2 };

// A value added to RotationType needs its name here as well, or data can't refer to it by name.
template <>
struct engine::EnumNames<RotationType> {
  static std::vector<std::pair<std::string, RotationType>> Get() {
    return {{"None", RotationType::None},
            {"Clockwise", RotationType::Clockwise},
            {"CounterClockwise", RotationType::CounterClockwise}};
  }
};

struct WeaponData {
  std::string name;
  bool isUnlocked = false;
  bool isAds = false;
  int weaponId = 0;
  int priceInShop = 0;
  engine::AssetPath weaponShopActiveImage;
  engine::AssetPath weaponShopImage;
  engine::AssetPath weaponShadowShopImage;
  engine::PrefabRef weaponTemplate;
  RotationType rotationType = RotationType::None;

  // Name, id and template are marked required, as an entry has no usable default for them; the
  // remaining fields have defaults that suit an entry leaving them out.
  static void Describe(engine::Fields<WeaponData>& f) {
    f.Required("name", &WeaponData::name)
        .Field("isUnlocked", &WeaponData::isUnlocked)
        .Field("isAds", &WeaponData::isAds)
        .Required("weaponId", &WeaponData::weaponId)
        .Field("priceInShop", &WeaponData::priceInShop)
        .Field("weaponShopActiveImage", &WeaponData::weaponShopActiveImage)
        .Field("weaponShopImage", &WeaponData::weaponShopImage)
        .Field("weaponShadowShopImage", &WeaponData::weaponShadowShopImage)
        .Required("weaponTemplate", &WeaponData::weaponTemplate)
        .Field("rotationType", &WeaponData::rotationType);
  }
};

// The catalogue asset "WeaponsData".
struct WeaponsData {
  std::vector<WeaponData> _kitchenWeaponData;
  const std::vector<WeaponData>& kitcheWeaponData() const { return _kitchenWeaponData; }
  static void Describe(engine::Fields<WeaponsData>& f) { f.Required("_kitchenWeaponData", &WeaponsData::_kitchenWeaponData); }
  static constexpr const char* kCatalogue = "WeaponsData";
};

// Stored under "earnedWeapons" as {"earnedWeaponsID":[1,4]}.
struct EarnedWeapon {
  std::vector<int> earnedWeaponsID;
  // The key string is part of the saved form, so renaming it would cut off lists already stored.
  static void Describe(engine::Fields<EarnedWeapon>& f) { f.Field("earnedWeaponsID", &EarnedWeapon::earnedWeaponsID); }
};
