#include "gameplay/level/GamePlayManager.h"

#include "gameplay/Seams.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/Prefab.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "shell/screens/ScreenManager.h"

using namespace engine;

void GamePlayManager::Describe(Fields<GamePlayManager>& f) {
  f.Field("shootPanel", &GamePlayManager::shootPanel)
      .Field("foodTweener", &GamePlayManager::foodTweener)
      .Field("missingGradient", &GamePlayManager::missingGradient)
      .Field("catAnimator", &GamePlayManager::catAnimator)
      .Field("catRenderer", &GamePlayManager::catRenderer)
      .Field("catsShadow", &GamePlayManager::catsShadow)
      .Field("catBomb", &GamePlayManager::catBomb)
      .Field("bombSprite", &GamePlayManager::bombSprite)
      .Field("timeBeforeCreatingFood", &GamePlayManager::timeBeforeCreatingFood)
      .Field("bossChallangeParents", &GamePlayManager::bossChallangeParents)
      .Field("_curvedMovePieace", &GamePlayManager::_curvedMovePieace)
      .Field("_bgSimpleGame", &GamePlayManager::_bgSimpleGame)
      .Field("_bgSimplePaternGame", &GamePlayManager::_bgSimplePaternGame)
      .Field("_bgTimeGame", &GamePlayManager::_bgTimeGame)
      .Field("_bgTimePaternGame", &GamePlayManager::_bgTimePaternGame)
      .Field("_bgBossGame", &GamePlayManager::_bgBossGame)
      .Field("_bgBossPaternGame", &GamePlayManager::_bgBossPaternGame)
      .Field("_timeLevelData", &GamePlayManager::_timeLevelData)
      .Field("_bossChallangeItemData", &GamePlayManager::_bossChallangeItemData)
      .Field("immortality", &GamePlayManager::immortality);
}

void GamePlayManager::Start() {
  player().lifeCount = 2;
  SetStartCatPosition();
}

void GamePlayManager::SetStartCatPosition() {
  Camera* camera = Camera::main();
  GameObject* cat = engine::Engine::Current().FindWithTag("Cat");
  if (!camera || !cat) return;
  Vector3 screen(camera->pixelWidth() * 0.2f, camera->pixelHeight() * 0.1f, 10.0f);
  Vector3 world = camera->ScreenToWorldPoint(screen);
  cat->transform().SetPosition({world.x, world.y, cat->transform().position().z});
}

// --- level starts -----------------------------------------------------------

void GamePlayManager::DestroyFlyingPieces() {
  for (auto& piece : _curvedPiace) {
    if (piece) piece->DestroyPiace();
  }
  _curvedPiace.clear();
}

void GamePlayManager::DestroyChildren() {
  for (Transform* child : transform().children()) Destroy(&child->gameObject());
}

void GamePlayManager::StartLevel(int currentLevel) {
  StopAllRoutines();
  DestroyFlyingPieces();
  DeleteFood(food.Get());
  if (food) Destroy(food.Get());
  if (food1) Destroy(food1.Get());
  food = nullptr;
  food1 = nullptr;
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);

  _currentGameType = GameType::game;
  seams::GameScreenUpdateBG(_bgSimpleGame.path, _bgSimplePaternGame.path);
  seams::GameScreenUpdateTime(0, false);
  seams::GameScreenShow();

  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  seams::HomeScreenHide();

  GameManager* gm = GameManager::Instance();
  if (!gm || currentLevel < 1 || currentLevel > int(gm->levels.size())) {
    Log::Error(Format("Level {0} is not in the catalogue", currentLevel));
    return;
  }
  activeLevel = currentLevel;
  player().level = currentLevel;
  activeStage = 0;
  level = &gm->levels[size_t(currentLevel - 1)];

  progressPercent = float(activeStage) / float(StageCount() + 1);
  levelSpeedScale = level->_stageData.empty() ? 1.0f : level->_stageData[0]._speedScale;

  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  isAvailableToContinue = true;

  CreateNewFood();
  if (foodTweener) foodTweener->StartRotate();

  touchBomb = false;
  _timeIsFinish = false;
  seams::StartLevelPlaying();
  piecesOnKnife = 0;
  gameOver = false;
  gameOverChallange = false;
  if (Shooter* s = Shooter::Instance()) s->AllowSpawn();
}

void GamePlayManager::StartAgain(int lvl) {
  switch (_currentGameType) {
    case GameType::game: StartLevel(lvl); break;
    case GameType::bossFight: BossLevelStart(); break;
    case GameType::timeFight: Log::Debug("GamePlayManager.TimeLevelStart skipped: not in the game yet"); break;
  }
}

// --- stages -----------------------------------------------------------------

void GamePlayManager::CreateNewFood() {
  if (_currentGameType != GameType::game || !level) return;
  stageProgress = 0;
  pieceOfCurrentFood.clear();
  if (activeStage < StageCount()) {
    if (shootPanel) shootPanel->SetActive(true);
    const StageData& stage = level->_stageData[size_t(activeStage)];
    CacheManager* cache = CacheManager::Instance();
    food = cache ? cache->InstantiateFoodFromCache(stage.FoodTemplateName()) : nullptr;
    FindAllActivePiecesOfFood();
    ReplacePieceOfFoodWithBomb(stage._bombsOnStage);
    if (food) {
      if (Food* f = food->GetComponent<Food>()) f->OnSpawnFood();
    }
    bossFight = false;
    levelSpeedScale = stage._speedScale;
    activeStage += 1;
    CalculateProgressPercent();
  } else {
    bossFight = true;
    levelSpeedScale = level->_bossSpeedScale;
    StartRoutine(StartFightWithBoss());
    progressPercent = 1;
  }
  if (foodTweener) foodTweener->StartRotate();
  seams::GameScreenUpdateUI();
}

Routine GamePlayManager::CreateNewFoodCo(Ref<GameObject> sender) {
  if (shootPanel) shootPanel->SetActive(false);
  co_await WaitForSeconds(timeBeforeCreatingFood);
  if (sender) DeleteFood(sender.Get());
  if (gameOver) {
    gameOver = false;
  } else {
    CreateNewFood();
  }
}

void GamePlayManager::FindAllActivePiecesOfFood() {
  pieceOfCurrentFood.clear();
  if (!food) return;
  if (Food* f = food->GetComponent<Food>()) pieceOfCurrentFood = f->foodsPieces;
}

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
      if (!fp || fp->blockTransformToBomb || fp->recreateAsBomb) continue;
      fp->recreateAsBomb = true;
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
  levelProgress = stages > 0 ? float(activeStage - 1) / float(stages) : 0.0f;
  progressPercent = levelProgress + stageProgress * 0.1f;
}

void GamePlayManager::SettleThrow(Weapon& weapon) {
  if (piecesOnKnife <= 0) OnMishit(1);
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  player().score += Weapon::GetReceivedPoints(piecesOnKnife);
  CalculateProgressPercent();
  Destroy(&weapon.gameObject());
  seams::GameScreenUpdateUI();
  piecesOnKnife = 0;
}

// --- lives ------------------------------------------------------------------

void GamePlayManager::OnMishit(int lostLifes) {
  if (gameOverChallange) return;
  if (!immortality) player().lifeCount -= lostLifes;
  if (missingGradient) missingGradient->Play("MissingGradient");
  if (player().lifeCount <= 0) OnLoseAllLifes();
}

void GamePlayManager::OnLoseAllLifes() {
  if (isAvailableToContinue) {
    seams::ContinueScreenShow();
    isAvailableToContinue = false;
    _timerIsActive = false;
  } else {
    gameOverChallange = true;
    if (GameManager* gm = GameManager::Instance()) {
      switch (_currentGameType) {
        case GameType::game: gm->GameOver(); break;
        case GameType::timeFight: gm->GameOverTime(false); break;
        case GameType::bossFight: gm->GameOverBoss(false); break;
      }
    }
    DestroyChildren();
    DestroyFlyingPieces();
  }
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  if (_foodFlyRoutine) StopRoutine(_foodFlyRoutine);
}

void GamePlayManager::RestoreHealth() {
  player().lifeCount = GameManager::Instance() ? GameManager::Instance()->maxHealthCount : 3;
  touchBomb = false;
  gameOver = false;
  gameOverChallange = false;
  Resume();
}

void GamePlayManager::Resume() { _timerIsActive = true; }

void GamePlayManager::OnStartToPlay() {
  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  isAvailableToContinue = true;
  CreateNewFood();
  if (foodTweener) foodTweener->StartRotate();
}

// --- bombs ------------------------------------------------------------------

void GamePlayManager::OnBombExplosion(GameObject& go) {
  if (_timeIsFinish) return;
  touchBomb = true;
  gameOver = true;
  if (shootPanel) shootPanel->SetActive(false);
  DeleteAllBeatenPieces();
  SettingsManager& settings = SettingsManager::Instance();
  if (settings.isVibrationTurnedOn) {
    settings.bombIsVibrating = true;
    settings.PlayHandheldVibration();
    StartRoutine(Delay(1.1f, [] {
      if (SettingsManager::Exists()) SettingsManager::Instance().bombIsVibrating = false;
    }));
  }
  if (SpriteRenderer* r = go.GetComponent<SpriteRenderer>()) r->color = Color(0, 0, 0, 0);
  ScreenManager* screens = ScreenManager::Instance();
  if (screens && screens->blockScreen) screens->blockScreen->SetActive(true);
  onBombExplosionCo = StartRoutine(ExplosionRoutine(&go));
}

Routine GamePlayManager::ExplosionRoutine(Ref<GameObject> go) {
  if (catBomb && go) {
    // The effect keeps its own rotation.
    Vector3 at = go->transform().position();
    Instantiate(catBomb)->transform().SetPosition(at);
  }
  if (go) {
    if (IsSimpleGame()) {
      if (Transform* holder = go->transform().parent()) holder->gameObject().SetActive(false);
    } else {
      go->SetActive(false);
    }
  }
  if (catAnimator) catAnimator->Play("IdleToCharred");
  SettingsManager::Instance().PlayBombExplosion();
  co_await WaitForSeconds(1.5f);
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  ScreenManager* screens = ScreenManager::Instance();
  if (screens && screens->blockScreen) screens->blockScreen->SetActive(false);
  OnMishit(player().lifeCount);
  seams::GameScreenUpdateUI();
  if (shootPanel) shootPanel->SetActive(true);
  co_await WaitForSeconds(1.5f);
  gameOver = false;
}

void GamePlayManager::DeleteAllBeatenPieces() {
  CacheManager* cache = CacheManager::Instance();
  for (auto& bit : beatenPieces) {
    if (!bit) continue;
    if (cache && cache->beatenPiecesParent) bit->transform().SetParent(cache->beatenPiecesParent.Get(), true);
    bit->SetActive(false);
  }
  beatenPieces.clear();
}

bool GamePlayManager::OnDeleteFood() {
  if (touchBomb || gameOver) return false;
  if (catAnimator) catAnimator->Play("CloseMouth");
  return true;
}

void GamePlayManager::OnCatEatAnimation() {
  if (touchBomb || gameOver) return;
  if (catAnimator) catAnimator->Play("OpenMouth");
}

void GamePlayManager::DeleteFood(GameObject* f) {
  if (f) {
    if (IsSimpleGame()) {
      CacheManager* cache = CacheManager::Instance();
      int index = activeStage - 1;
      if (cache && level && index >= 0 && index < StageCount()) {
        cache->BackFoodToCache(level->_stageData[size_t(index)].FoodTemplateName(), *f);
      }
      food = nullptr;
    } else {
      if (food) Destroy(food.Get());
      DestroyChildren();
    }
  }
  if (bossFight) DestroyChildren();
}

// --- the boss stage -----------------------------------------------------------

Routine GamePlayManager::StartFightWithBoss() {
  ScreenManager* screens = ScreenManager::Instance();
  SkeletonAnimation* banner = screens ? screens->bossFightSkeleton.Get() : nullptr;
  if (banner) {
    banner->gameObject().SetActive(true);
    banner->SetSkin("fight" + StoredSettings::GetString(keys::kLanguage));
  }
  if (screens && screens->bossFightAnimator) screens->bossFightAnimator->Play("TurnDown");
  co_await WaitForSeconds(0.5f);
  if (player().lifeCount > 0) {
    try {
      CreateBoss();
    } catch (const std::exception& e) {
      Log::Debug(Format("The boss could not be made: {0}", e.what()));
    }
  }
  co_await WaitForSeconds(2.8f);
  screens = ScreenManager::Instance();
  if (screens && screens->bossFightAnimator) screens->bossFightAnimator->Play("TurnUp");
  co_await WaitForSeconds(1.75f);
  screens = ScreenManager::Instance();
  if (screens && screens->bossFightSkeleton) screens->bossFightSkeleton->gameObject().SetActive(false);
}

void GamePlayManager::CreateBoss() {
  if (shootPanel) shootPanel->SetActive(true);
  if (!level || !level->bossTemplate) return;
  food = Instantiate(level->bossTemplate, &transform());
}

void GamePlayManager::OnBossDefeth() {
  switch (_currentGameType) {
    case GameType::game:
      if (GameManager* gm = GameManager::Instance()) gm->OnBossDefeated();
      break;
    case GameType::bossFight:
      if (_countCurrent <= 0) {
        if (_bossChallangeItemData) _bossChallangeItemData->PassLevel();
        StopCount();
      } else if (shootPanel) {
        shootPanel->SetActive(true);
      }
      break;
    case GameType::timeFight: break;
  }
}

// --- the boss challenge --------------------------------------------------------

void GamePlayManager::BossLevelStart() {
  StopAllRoutines();
  _currentGameType = GameType::bossFight;
  seams::GameScreenUpdateBG(_bgBossGame.path, _bgBossPaternGame.path);
  seams::HomeScreenHide();
  seams::GameScreenShow();
  seams::GameScreenUpdateTime(0, false);
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  touchBomb = false;
  seams::StartLevelPlaying();
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  DestroyFlyingPieces();
  if (food) Destroy(food.Get());
  if (food1) Destroy(food1.Get());
  food = nullptr;
  food1 = nullptr;
  seams::GameScreenUpdateProgress(GetLevelBossText(), false);
  isAvailableToContinue = false;
  SetBoss();
  if (foodTweener) foodTweener->StartRotateBosses();
  _timeIsFinish = false;
  piecesOnKnife = 0;
  gameOver = false;
  gameOverChallange = false;
  if (Shooter* s = Shooter::Instance()) s->AllowSpawn();
}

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
  Transform* p1 = parents && parents->ChallangeBossParent1() ? parents->ChallangeBossParent1() : &holder->transform();
  Transform* p2 = parents && parents->ChallangeBossParent2() ? parents->ChallangeBossParent2() : &holder->transform();
  food = Instantiate(current.bossTemplates[0], p1);
  food1 = Instantiate(current.bossTemplates[1], p2);
  Boss* b0 = food ? food->GetComponent<Boss>() : nullptr;
  Boss* b1 = food1 ? food1->GetComponent<Boss>() : nullptr;
  _countMax = _countCurrent = (b0 ? b0->health : 0) + (b1 ? b1->health : 0);
  progressPercent = 1;
  seams::GameScreenUpdateProgress(GetLevelBossText(), false);
}

void GamePlayManager::UpdateHealth(float damageMinus) {
  if (!IsBossGame()) return;
  _countCurrent -= damageMinus;
  progressPercent = _countMax > 0 ? _countCurrent / _countMax : 0.0f;
  seams::GameScreenUpdateProgress(GetLevelBossText(), false);
}

void GamePlayManager::StopCount() {
  player().gold += 3;
  if (GameManager* gm = GameManager::Instance()) gm->GameOverBoss(true);
  DestroyChildren();
}

void GamePlayManager::FoodCut() {
  if (!IsTimeGame()) return;
  _foodCount += 1;
}

// --- texts --------------------------------------------------------------------

std::string GamePlayManager::GetLevelText() const { return seams::Localized("levelText"); }

int GamePlayManager::GetCurrentLevelTimeData() const {
  return _timeLevelData ? _timeLevelData->GetCurrent()._levelId : 0;
}

int GamePlayManager::GetCurrentLevelBossData() const {
  return _bossChallangeItemData ? _bossChallangeItemData->GetCurrent()._levelId : 0;
}

std::string GamePlayManager::GetLevelBossText() const {
  return GetLevelText() + " " + std::to_string(GetCurrentLevelBossData() + 1);
}

std::string GamePlayManager::GetLevelTimeText() const {
  return GetLevelText() + " " + std::to_string(GetCurrentLevelTimeData() + 1);
}

std::string GamePlayManager::GetTextCurrentBossLevel() const {
  return Format("{1} {0}", BossChallange::GetLastChallangeItem() + 1, GetLevelText());
}

std::string GamePlayManager::GetTextCurrentLevel() const {
  return Format("{1} {0}", TimeLevelData::GetLastChallangeItem() + 1, GetLevelText());
}

Routine GamePlayManager::Delay(float time, std::function<void()> onDelayFinished) {
  co_await WaitForSeconds(time);
  if (onDelayFinished) onDelayFinished();
}
