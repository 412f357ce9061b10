#pragma once
// The top of the single-player game: the level list, starting levels, and what
// happens when a level is decided (results saved, levels unlocked, end screens).
#include <vector>

#include "foundation/SingleInstance.h"
#include "gameplay/cat/Cat.h"
#include "gameplay/catalogue/LevelData.h"
#include "platform/Engine.h"
#include "shell/player/Player.h"

class CacheManager;

class GameManager : public SingleInstance<GameManager> {
 public:
  using Countries = ::Countries;
  static GameManager* Instance() { return Find(); }
  TBM::Player& player() const { return TBM::Player::Instance(); }

  int killedBosses = 0;
  int maxHealthCount = 3;
  std::vector<LevelData> levels;
  engine::Ref<engine::GameObject> fortuneWheel;
  engine::Ref<CacheManager> cacheManager;

  void StartLevel(int level);
  void OnTimeChallange();
  void OnBossChallange();
  void StopGameProcess();
  void SaveGameData();
  void BackToHomeScreen();
  void PlayAgain();
  void GameOver();
  void GameOverTime(bool win);
  void GameOverBoss(bool win);
  void OnClickNoThanks();
  void OnBossDefeated();
  void UnlockNextLevels();
  void ShowFortuneWheel();

  void Start() override;

  static void Describe(engine::Fields<GameManager>& f);

 private:
  void EndLevel();
  // A stage hides no more bombs than its food allows, and leaves a piece to cut.
  void CheckStagesAgainstFoods(const CacheManager& cache);
  int _postedBossFight = -1;  // the bosses count the boards last heard in this run
};
