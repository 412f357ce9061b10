// The level controller in a boss challenge: two bosses turning together and
// one health bar for both.
#include "gameplay/boss/Boss.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/data/Prefab.h"
#include "foundation/Utils.h"

using namespace engine;

// The reset comes first because it clears away the last level's targets and flags; SetBoss then
// fills the empty level. Clearing isAvailableToContinue means that running out of lives here loses
// at once, with no continue offer.
void GamePlayManager::BossLevelStart() {
  ResetForLevel(GameType::bossFight);
  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  LevelEvents::Of().updateProgress.Raise(GetLevelBossText(), false);
  isAvailableToContinue = false;
  SetBoss();
  SetState(LevelState::bossStage);
  if (foodTweener) foodTweener->StartRotateBosses();
  if (Shooter* s = Shooter::Instance()) s->AllowSpawn();
}

// Each early return leaves the level without bosses and the health counts as they were. The speed
// and the shoot panel are already set when the second check fails.
void GamePlayManager::SetBoss() {
  if (!_bossChallangeItemData) {
    Log::Error("The boss challenge catalogue is missing");
    return;
  }
  const BossChallangeItemData& current = _bossChallangeItemData->GetCurrent();
  levelSpeedScale = current._speed;
  if (shootPanel) shootPanel->SetActive(true);
  if (!bossChallangeParents || current.bossTemplates.size() < 2) {
    Log::Error("A boss challenge needs its holder and two bosses");
    return;
  }
  GameObject* holder = Instantiate(bossChallangeParents, &transform());
  auto* parents = holder->GetComponent<BossChallangeParents>();
  // A holder that names no place for a boss takes that boss directly under itself.
  Transform* p1 = parents && parents->ChallangeBossParent1() ? parents->ChallangeBossParent1() : &holder->transform();
  Transform* p2 = parents && parents->ChallangeBossParent2() ? parents->ChallangeBossParent2() : &holder->transform();
  food = Instantiate(current.bossTemplates[0], p1);
  food1 = Instantiate(current.bossTemplates[1], p2);
  Boss* b0 = food ? food->GetComponent<Boss>() : nullptr;
  Boss* b1 = food1 ? food1->GetComponent<Boss>() : nullptr;
  // One sum serves both bosses: healths of 30 and 50 give a bar of 80. A target without a Boss
  // adds nothing.
  _countMax = _countCurrent = (b0 ? b0->health : 0) + (b1 ? b1->health : 0);
  progressPercent = 1;
  LevelEvents::Of().updateProgress.Raise(GetLevelBossText(), false);
}

// The count is not held at zero, so the last hit may take it below; OnBossDefeth therefore tests
// for zero or less. From 80, a hit of 20 leaves 60 and a progress of 0.75.
void GamePlayManager::UpdateHealth(float damageMinus) {
  if (!IsBossGame()) return;
  _countCurrent -= damageMinus;
  progressPercent = _countMax > 0 ? _countCurrent / _countMax : 0.0f;
  LevelEvents::Of().updateProgress.Raise(GetLevelBossText(), false);
}

// The gold is added before GameOverBoss, because that call saves the player's results.
void GamePlayManager::StopCount() {
  player().gold = Tools::Utils::AddSaturated(player().gold, 3);
  SetState(LevelState::won);
  if (GameManager* gm = GameManager::Instance()) gm->GameOverBoss(true);
  DestroyChildren();
}

int GamePlayManager::GetCurrentLevelBossData() const {
  return _bossChallangeItemData ? _bossChallangeItemData->GetCurrent()._levelId : 0;
}

// The stored id counts from zero, so id 4 is shown as 5.
std::string GamePlayManager::GetLevelBossText() const {
  return GetLevelText() + " " + std::to_string(GetCurrentLevelBossData() + 1);
}

std::string GamePlayManager::GetTextCurrentBossLevel() const {
  return Format("{1} {0}", BossChallange::GetLastChallangeItem() + 1, GetLevelText());
}
