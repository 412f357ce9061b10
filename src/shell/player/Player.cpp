/*
 * Holds the player's figures in memory and writes gold through to the stored settings. The first
 * Instance call builds the record from the store and raises figuresChanged; later calls return the
 * same record. Gold changes are saved at once, while lives and score change only in memory.
 */
#include "shell/player/Player.h"

#include <memory>

#include "platform/Engine.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"
#include "shell/player/PlayerEvents.h"
#include "foundation/Utils.h"

namespace TBM {

Player& Player::Instance() {
  bool made = false;
  Player& record = engine::Engine::Current().instances().Own<Player>([&made] {
    made = true;
    return std::unique_ptr<Player>(new Player());
  });
  // Told once the record is in place: the home screen reads it back to redraw.
  if (made) PlayerEvents::Of().figuresChanged.Raise();
  return record;
}

Player::Player() {
  using engine::StoredSettings;
  // Only missing keys are written, so figures from an earlier run survive.
  for (const char* key : {keys::kScore, keys::kGold, keys::kLevel, keys::kBossFight}) {
    if (!StoredSettings::HasKey(key)) StoredSettings::SetInt(key, 0);
  }
  if (!StoredSettings::HasKey(keys::kPlayerName)) StoredSettings::SetString(keys::kPlayerName, "");
  playerName = StoredSettings::GetString(keys::kPlayerName);
  score = 0;
  gold = StoredSettings::GetInt(keys::kGold);
  theHighestLevel = StoredSettings::GetInt(keys::kLevel);
  bossFight = StoredSettings::GetInt(keys::kBossFight);
  lifeCount = 2;
}

// Restores the two lives the constructor gives; gold and the best figures stay.
void Player::GameOver() {
  lifeCount = 2;
  score = 0;
}

void Player::ResetPlayerData() { score = 0; }

// Sets the count instead of adding to it, so a repeated call still leaves three lives.
void Player::BUYHeard() { lifeCount = 3; }

void Player::SpendGold(int coast) {
  gold -= coast;
  engine::StoredSettings::SetInt(keys::kGold, gold);
  engine::StoredSettings::Save();
}

void Player::WinNetwork() {
  gold = Tools::Utils::AddSaturated(gold, 1);
  engine::StoredSettings::SetInt(keys::kGold, gold);
  engine::StoredSettings::Save();
}

}  // namespace TBM
