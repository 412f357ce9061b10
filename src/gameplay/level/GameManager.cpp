/*
 * Runs the single-player game around the levels: it loads and checks the level list, passes starts
 * on to the level controller, and closes a level once that controller reports how it ended.
 * Losses, timed ends and boss challenge ends share one path, which saves the results, clears the
 * playing field and only then raises the events that switch screens. A boss beaten in a simple
 * level takes its own path, as it also unlocks levels and pays a reward. Screens are reached
 * through events, so the order of the raises is the order in which they react.
 */
#include "gameplay/level/GameManager.h"

#include <algorithm>

#include "foundation/Utils.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/catalogue/DataManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/level/LevelScreens.h"
#include "gameplay/level/UnlockLists.h"
#include "gameplay/weapons/Shooter.h"
#include "online/leaderboards/LeaderBoards.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/ReadContext.h"
#include "platform/storage/StoredSettings.h"
#include "services/analytics/Analytics.h"
#include "shell/player/StoredKeys.h"
#include "shell/player/UnlockedLevelsStore.h"

using namespace engine;

void GameManager::Describe(Fields<GameManager>& f) {
  f.Field("maxHealthCount", &GameManager::maxHealthCount)
      .Field("fortuneWheel", &GameManager::fortuneWheel)
      .Field("cacheManager", &GameManager::cacheManager);
}

// The levels are held in this object's own list, which the check may then correct. The check
// counts pieces among the cached shapes, so it has to follow the cache's loading.
void GameManager::Start() {
  levels = DataManager::Instance().LevelData();
  CacheManager* cache = cacheManager ? cacheManager.Get() : CacheManager::Instance();
  if (cache) cache->DownloadFooodShapesInCache();
  if (cache) CheckStagesAgainstFoods(*cache);
  Time::SetTargetFrameRate(60);
}

void GameManager::CheckStagesAgainstFoods(const CacheManager& cache) {
  const std::string file = std::string(DataManager::kCatalogue) + ".json";
  for (size_t l = 0; l < levels.size(); ++l) {
    for (size_t s = 0; s < levels[l]._stageData.size(); ++s) {
      StageData& stage = levels[l]._stageData[s];
      // Points to the faulty entry in the catalogue: level 2, stage 0 gives
      // "/_levelData/2/_stageData/0".
      std::string at = Format("/_levelData/{0}/_stageData/{1}", l, s);
      int pieces = 0, bombable = 0;
      if (!cache.CountPieces(stage.FoodTemplateName(), pieces, bombable)) {
        Log::Warning(DataError{file, at + "/foodTemplate",
                               Format("the food '{0}' is not among the cached shapes", stage.FoodTemplateName())}
                         .Text());
        continue;
      }
      // At least one piece must be left to cut, or the stage never ends.
      int most = std::max(0, std::min(bombable, pieces - 1));
      // With 8 pieces that may all become bombs, most is 7, so a stage asking for 10 gets 7. A
      // food with one piece or none allows no bombs.
      if (stage._bombsOnStage <= most) continue;
      Log::Warning(DataError{file, at + "/_bombsOnStage",
                             Format("{0} bombs, but the food '{1}' has {2} pieces of which {3} may become bombs; "
                                    "{4} are hidden",
                                    stage._bombsOnStage, stage.FoodTemplateName(), pieces, bombable, most)}
                       .Text());
      stage._bombsOnStage = most;
    }
  }
}

void GameManager::StartLevel(int level) {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->StartLevel(level);
}

void GameManager::OnTimeChallange() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->TimeLevelStart();
}

void GameManager::OnBossChallange() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->BossLevelStart();
}

// Saving comes first, while the player's numbers are untouched. The food is removed through
// DeleteFood, not destroyed here, so that a simple level can give it back to the cache.
void GameManager::StopGameProcess() {
  SaveGameData();
  LevelScreens* screens = Provided<LevelScreens>::Find();
  if (screens) LevelEvents::Of().hideScreensOnBackToMenu.Raise();
  if (Shooter* s = Shooter::Instance()) s->DeleteWeapon();
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->DeleteFood(gm->food.Get());
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(false);
}

// Score and level are stored and sent only when they beat the stored best, so an equal score is
// not sent again. Gold is written on each call, since it may also go down.
void GameManager::SaveGameData() {
  TBM::Player& p = player();
  LeaderBoards& boards = Provided<LeaderBoards>::Get();
  if (StoredSettings::GetInt(keys::kScore) < p.score) {
    StoredSettings::SetInt(keys::kScore, p.score);
    boards.SendScore(p.score);
  }
  StoredSettings::SetInt(keys::kGold, p.gold);
  if (StoredSettings::GetInt(keys::kLevel) < p.level) {
    p.theHighestLevel = p.level;
    StoredSettings::SetInt(keys::kLevel, p.level);
    boards.SendTopLevel(p.level);
  }
  StoredSettings::SetInt(keys::kBossFight, p.bossFight);
  // A level's result is saved when it is decided and again when its screen
  // closes: the board hears each count once.
  if (p.bossFight != _postedBossFight) {
    // The remembered count starts at -1, so the first save of a run posts even a count of zero.
    _postedBossFight = p.bossFight;
    boards.SendBossFight(p.bossFight);
  }
}

void GameManager::BackToHomeScreen() { LevelEvents::Of().showHome.Raise(); }

// The results are saved before ResetPlayerData, which would otherwise wipe them unsaved.
void GameManager::PlayAgain() {
  SaveGameData();
  player().ResetPlayerData();
  LevelEvents::Of().hideScreensOnBackToMenu.Raise();
  LevelEvents::Of().showGameScreen.Raise();
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->StartAgain(gm->activeLevel);
}

// The shared first half of the end-of-level methods. They call it before raising their own screen,
// so the results are already stored when that screen appears.
void GameManager::EndLevel() {
  StopGameProcess();
  StoredSettings::Save();  // the level is decided: its results are kept at once
  LevelEvents::Of().hideGameScreen.Raise();
}

void GameManager::GameOver() {
  EndLevel();
  LevelEvents::Of().showGameOver.Raise();
  LevelEvents::Of().hideContinue.Raise();
  Provided<Analytics>::Get().EndPlayLevelLose();
}

void GameManager::GameOverTime(bool win) {
  EndLevel();
  LevelEvents::Of().showTimeChallengeEnd.Raise(win);
  LevelEvents::Of().hideContinue.Raise();
  Provided<Analytics>::Get().EndPlayLevelLose();
}

void GameManager::GameOverBoss(bool win) {
  EndLevel();
  LevelEvents::Of().showBossChallengeEnd.Raise(win);
  LevelEvents::Of().hideContinue.Raise();
  Provided<Analytics>::Get().EndPlayLevelLose();
}

// Turning down the continue runs the loss a second time. The offer has already cleared
// isAvailableToContinue, so this call ends the level instead of offering again.
void GameManager::OnClickNoThanks() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->OnLoseAllLifes();
}

// Unlocks, gold and the boss count must all be changed before SaveGameData, or the save would miss
// them.
void GameManager::OnBossDefeated() {
  UnlockNextLevels();
  player().gold = Tools::Utils::AddSaturated(player().gold, 3);
  LevelEvents::Of().updateUI.Raise();
  killedBosses = Tools::Utils::AddSaturated(killedBosses, 1);
  player().bossFight = Tools::Utils::AddSaturated(player().bossFight, 1);
  // Kept at once: quitting on the boss-defeated screen loses nothing.
  SaveGameData();
  StoredSettings::Save();
  LevelEvents::Of().showBossDefeated.Raise();
  LevelEvents::Of().hideGameScreen.Raise();
  GamePlayManager* gm = GamePlayManager::Instance();
  if (gm && gm->shootPanel) gm->shootPanel->SetActive(true);
  Provided<Analytics>::Get().EndPlayLevelWin();
}

// The stored list is loaded afresh before it is extended, and levels already in it are skipped so
// that none is listed twice. If the level unlocks 4 and 5 and 4 is already open, only 5 is added.
// SetLevelsForUnlocking gets the whole list, and is not called when nothing is new.
void GameManager::UnlockNextLevels() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (!gm || !gm->level) return;
  UnlockLists& map = Provided<UnlockLists>::Get();
  map.LoadUnlockedLevelsData();
  const std::vector<int>& next = gm->level->_unlockingLevelsOnComplete;
  for (int n : next) {
    std::vector<int>& unlocked = map.unlockedLevels();
    if (std::find(unlocked.begin(), unlocked.end(), n) != unlocked.end()) continue;
    map.SetLevelsForUnlocking(next);
    unlocked.push_back(n);
  }
  map.SaveUnlockedLevelsData();
}

void GameManager::ShowFortuneWheel() {
  if (fortuneWheel) fortuneWheel->SetActive(true);
}
