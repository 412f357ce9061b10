/*
 * Reads the owned-weapon list from settings and writes it back as JSON. Load writes nothing
 * itself, so a repaired list reaches storage only when it is passed to Save.
 */
#include "shell/shop/EarnedWeaponsStore.h"

#include <algorithm>
#include <cctype>

#include "platform/data/Resources.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

using namespace engine;

namespace {
std::vector<int> WholeNumbersIn(const std::string& text) {
  std::vector<int> numbers;
  for (size_t i = 0; i < text.size();) {
    if (!std::isdigit(static_cast<unsigned char>(text[i]))) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end]))) ++end;
    // Nine digits is the longest run sure to fit an int (999999999), so std::stoi cannot overflow;
    // longer runs are skipped whole. The cut-off text "[1,4" still gives 1 and 4.
    if (end - i <= 9) numbers.push_back(std::stoi(text.substr(i, end - i)));
    i = end;
  }
  return numbers;
}
}  // namespace

EarnedWeapon EarnedWeaponsStore::Load() {
  EarnedWeapon earned;
  if (!StoredSettings::HasKey(keys::kEarnedWeapons)) {
    earned.earnedWeaponsID = {1};
    return earned;
  }
  std::string text = StoredSettings::GetString(keys::kEarnedWeapons);
  if (!JsonUtility::FromJson(text, earned, "stored earnedWeapons")) {
    // Replaces the list, so nothing a failed parse left there is kept or doubled.
    earned.earnedWeaponsID = WholeNumbersIn(text);
    Log::Error(Format("Stored earnedWeapons is damaged; read weapons {0} of '{1}'", JsonUtility::ToJson(earned), text));
  }
  // Covers a list that is empty or lacks weapon 1.
  if (!Owns(earned, 1)) earned.earnedWeaponsID.insert(earned.earnedWeaponsID.begin(), 1);
  return earned;
}

void EarnedWeaponsStore::Save(const EarnedWeapon& earned) {
  StoredSettings::SetString(keys::kEarnedWeapons, JsonUtility::ToJson(earned));
  StoredSettings::Save();
}

bool EarnedWeaponsStore::Owns(const EarnedWeapon& earned, int weaponId) {
  return std::find(earned.earnedWeaponsID.begin(), earned.earnedWeaponsID.end(), weaponId) !=
         earned.earnedWeaponsID.end();
}
