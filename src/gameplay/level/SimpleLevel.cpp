// The level controller in a simple level: its stages one after another, the
// bombs hidden in each food, and the progress bar.
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/weapons/Shooter.h"

using namespace engine;

void GamePlayManager::StartLevel(int currentLevel) {
  GameManager* gm = GameManager::Instance();
  if (!gm || currentLevel < 1 || currentLevel > int(gm->levels.size())) {
    Log::Error(Format("Level {0} is not in the catalogue", currentLevel));
    return;
  }
  // Comes after the check, so a number outside the catalogue leaves the running level alone.
  ResetForLevel(GameType::game);

  activeLevel = currentLevel;
  player().level = currentLevel;
  activeStage = 0;
  // Points into the game manager's list rather than copying, so that list must not be resized
  // while the level runs.
  level = &gm->levels[size_t(currentLevel - 1)];

  progressPercent = float(activeStage) / float(StageCount() + 1);
  levelSpeedScale = level->_stageData.empty() ? 1.0f : level->_stageData[0]._speedScale;

  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  isAvailableToContinue = true;

  PrepareBoss();
  // With activeStage at 0 this brings the first stage's food, or goes straight to the boss when
  // the level has no stages.
  CreateNewFood();
  if (foodTweener) foodTweener->StartRotate();
  if (Shooter* s = Shooter::Instance()) s->AllowSpawn();
}

// Brings whatever comes next: the food of stage activeStage while one is left, otherwise the boss.
// Does nothing outside a simple level.
void GamePlayManager::CreateNewFood() {
  if (_currentGameType != GameType::game || !level) return;
  stageProgress = 0;
  pieceOfCurrentFood.clear();
  if (activeStage < StageCount()) {
    if (shootPanel) shootPanel->SetActive(true);
    const StageData& stage = level->_stageData[size_t(activeStage)];
    CacheManager* cache = CacheManager::Instance();
    food = cache ? cache->InstantiateFoodFromCache(stage.FoodTemplateName()) : nullptr;
    // The order matters: bombs are drawn from the list filled here, and the pieces are marked
    // before OnSpawnFood runs.
    FindAllActivePiecesOfFood();
    ReplacePieceOfFoodWithBomb(stage._bombsOnStage);
    if (food) {
      if (Food* f = food->GetComponent<Food>()) f->OnSpawnFood();
    }
    bossFight = false;
    levelSpeedScale = stage._speedScale;
    // From here activeStage is the running stage counted from 1, and also the index of the next
    // one. CalculateProgressPercent relies on this and on bossFight being cleared above.
    activeStage += 1;
    CalculateProgressPercent();
    SetState(LevelState::stage);
  } else {
    bossFight = true;
    levelSpeedScale = level->_bossSpeedScale;
    SetState(LevelState::bossStage);
    StartRoutine(StartFightWithBoss());
    progressPercent = 1;
  }
  if (foodTweener) foodTweener->StartRotate();
  LevelEvents::Of().updateUI.Raise();
}

// Clears the finished food after a pause and brings the next. The sender is held as a Ref and
// tested again after the wait, since it may be gone by then.
Routine GamePlayManager::CreateNewFoodCo(Ref<GameObject> sender) {
  if (shootPanel) shootPanel->SetActive(false);
  // Only a running stage moves to the change; an explosion already under way keeps its state,
  // which the test after the wait then sees.
  if (_state == LevelState::stage) SetState(LevelState::stageChange);
  co_await WaitForSeconds(timeBeforeCreatingFood);
  if (sender) DeleteFood(sender.Get());
  // A running explosion (or the continue offer or end that follows it) takes
  // the stage change's place: the continue brings the next food.
  bool interrupted = _state != LevelState::stageChange;
  gameOver = false;
  if (!interrupted) CreateNewFood();
}

void GamePlayManager::FindAllActivePiecesOfFood() {
  pieceOfCurrentFood.clear();
  if (!food) return;
  if (Food* f = food->GetComponent<Food>()) pieceOfCurrentFood = f->foodsPieces;
}

// Marks random pieces as bombs by drawing an index until it hits a piece that may become one.
// Capping the count at the eligible pieces is what lets the drawing end.
void GamePlayManager::ReplacePieceOfFoodWithBomb(int replaceCount) {
  if (replaceCount <= 0 || pieceOfCurrentFood.empty()) return;
  // The catalogue should never ask for more bombs than the food allows; if it
  // does, stop at the eligible count instead of drawing for ever.
  int eligible = 0;
  for (auto& p : pieceOfCurrentFood) {
    FoodPiece* fp = p ? p->GetComponent<FoodPiece>() : nullptr;
    if (fp && !fp->blockTransformToBomb && !fp->recreateAsBomb) ++eligible;
  }
  if (replaceCount > eligible) {
    Log::Warning(Format("A stage asks for {0} bombs but its food allows {1}", replaceCount, eligible));
    replaceCount = eligible;
  }
  Food* f = food ? food->GetComponent<Food>() : nullptr;
  for (int i = 0; i < replaceCount; ++i) {
    for (;;) {
      int index = Random::Range(0, int(pieceOfCurrentFood.size()));
      GameObject* o = pieceOfCurrentFood[size_t(index)].Get();
      FoodPiece* fp = o ? o->GetComponent<FoodPiece>() : nullptr;
      // Empty slots, blocked pieces and those already marked are drawn again, so no piece is
      // counted as two bombs.
      if (!fp || fp->blockTransformToBomb || fp->recreateAsBomb) continue;
      fp->recreateAsBomb = true;
      // Bombs leave the food's piece count: 8 pieces with 2 bombs count as 6.
      if (f) f->pieceCount -= 1;
      break;
    }
  }
}

void GamePlayManager::CalculateProgressPercent() {
  if (bossFight) {
    progressPercent = 1;
    return;
  }
  int stages = StageCount();
  // Finished stages over all stages: in the third of four, activeStage is 3 and this gives 2 / 4 =
  // 0.5. A stageProgress of 0.5 then adds 0.05.
  levelProgress = stages > 0 ? float(activeStage - 1) / float(stages) : 0.0f;
  progressPercent = levelProgress + stageProgress * 0.1f;
}
