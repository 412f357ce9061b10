#include "gameplay/level/GameManager.h"

#include "gameplay/Seams.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/catalogue/DataManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"
#include "shell/player/UnlockedLevelsStore.h"
#include "shell/screens/ScreenManager.h"

using namespace engine;

void GameManager::Describe(Fields<GameManager>& f) {
  f.Field("maxHealthCount", &GameManager::maxHealthCount)
      .Field("fortuneWheel", &GameManager::fortuneWheel)
      .Field("cacheManager", &GameManager::cacheManager);
}

void GameManager::Start() {
  levels = DataManager::Instance().LevelData();
  CacheManager* cache = cacheManager ? cacheManager.Get() : CacheManager::Instance();
  if (cache) cache->DownloadFooodShapesInCache();
  Time::SetTargetFrameRate(60);
}

void GameManager::StartLevel(int level) {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->StartLevel(level);
}

void GameManager::OnTimeChallange() { Log::Debug("GamePlayManager.TimeLevelStart skipped: not in the game yet"); }

void GameManager::OnBossChallange() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->BossLevelStart();
}

void GameManager::StopGameProcess() {
  SaveGameData();
  ScreenManager* screens = ScreenManager::Instance();
  if (screens) seams::HideScreensOnBackToMenu();
  if (Shooter* s = Shooter::Instance()) s->DeleteWeapon();
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->DeleteFood(gm->food.Get());
  if (screens && screens->blockScreen) screens->blockScreen->SetActive(false);
}

void GameManager::SaveGameData() {
  TBM::Player& p = player();
  if (StoredSettings::GetInt(keys::kScore) < p.score) {
    StoredSettings::SetInt(keys::kScore, p.score);
    seams::SendScore(p.score);
  }
  StoredSettings::SetInt(keys::kGold, p.gold);
  if (StoredSettings::GetInt(keys::kLevel) < p.level) {
    p.theHighestLevel = p.level;
    StoredSettings::SetInt(keys::kLevel, p.level);
    seams::SendTopLevel(p.level);
  }
  StoredSettings::SetInt(keys::kBossFight, p.bossFight);
  seams::SendBossFight(p.bossFight);
}

void GameManager::BackToHomeScreen() { seams::HomeScreenShow(); }

void GameManager::PlayAgain() {
  SaveGameData();
  player().ResetPlayerData();
  seams::HideScreensOnBackToMenu();
  seams::GameScreenShow();
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->StartAgain(gm->activeLevel);
}

void GameManager::EndLevel() {
  StopGameProcess();
  seams::GameScreenHide();
}

void GameManager::GameOver() {
  EndLevel();
  seams::GameOverScreenShow();
  seams::ContinueScreenHide();
  seams::EndPlayLevelLose();
}

void GameManager::GameOverTime(bool win) {
  EndLevel();
  seams::GameOverChallangeScreenShowTime(win);
  seams::ContinueScreenHide();
  seams::EndPlayLevelLose();
}

void GameManager::GameOverBoss(bool win) {
  EndLevel();
  seams::GameOverChallangeScreenShowBoss(win);
  seams::ContinueScreenHide();
  seams::EndPlayLevelLose();
}

void GameManager::OnClickNoThanks() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->OnLoseAllLifes();
}

void GameManager::OnBossDefeated() {
  UnlockNextLevels();
  player().gold += 3;
  seams::GameScreenUpdateUI();
  killedBosses += 1;
  player().bossFight += 1;
  seams::BossDefeatedScreenShow();
  seams::GameScreenHide();
  GamePlayManager* gm = GamePlayManager::Instance();
  if (gm && gm->shootPanel) gm->shootPanel->SetActive(true);
  seams::EndPlayLevelWin();
}

void GameManager::UnlockNextLevels() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (!gm || !gm->level) return;
  UnlockedLevels unlocked = UnlockedLevelsStore::Load();
  const std::vector<int>& next = gm->level->_unlockingLevelsOnComplete;
  bool any = false;
  for (int n : next) {
    if (UnlockedLevelsStore::Contains(unlocked, n)) continue;
    unlocked.unlockedLevels.push_back(n);
    any = true;
  }
  if (any) seams::MapLevelsForUnlocking(next);
  UnlockedLevelsStore::Save(unlocked);
}

void GameManager::ShowFortuneWheel() {
  if (fortuneWheel) fortuneWheel->SetActive(true);
}
