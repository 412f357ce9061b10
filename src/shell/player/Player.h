#pragma once
// The one player record of the process: gold, best figures and the lives of the
// level or match in progress. Loaded from the stored settings on first use; after
// that the record is the truth and reaches the store only through its writers.
#include <string>

namespace TBM {

class Player {
 public:
  // The record of this run, created (and the missing keys stored) on first use.
  static Player& Instance();

  int level = 0;            // level being played (from 1)
  int theHighestLevel = 0;  // "level"
  int lifeCount = 2;
  int score = 0;  // of the run in progress, never loaded
  int gold = 0;
  int bossFight = 0;
  std::string playerName;

  void GameOver();
  void ResetPlayerData();
  void BUYHeard();
  // No balance check here: callers check first.
  void SpendGold(int coast);
  void WinNetwork();

 private:
  Player();
};

}  // namespace TBM
