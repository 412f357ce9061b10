// The level controller in a time challenge: whole pieces fly across the screen
// along curves, now and then a bomb, and the clock runs down; cutting enough
// pieces in time wins.
#include "foundation/Utils.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/data/Prefab.h"

using namespace engine;

void GamePlayManager::TimeLevelStart() {
  if (!_timeLevelData) {
    Log::Error("The time challenge catalogue is missing");
    return;
  }
  ResetForLevel(GameType::timeFight);
  PrepareFlyingPieces();
  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  SetRandomFood();
  _time = _timeLevelData->GetCurrent()._timeMax;
  _foodCount = 0;
  _timeLevelRoutine = StartRoutine(UpdateTimeToComplete());
  isAvailableToContinue = false;
  SetState(LevelState::stage);
  if (Shooter* s = Shooter::Instance()) s->AllowSpawn();
}

void GamePlayManager::SetRandomFood() {
  if (shootPanel) shootPanel->SetActive(true);
  for (int i = 0; i < 4; ++i) GenerateFood(false);  // four pieces fly at once
  RestartSpawner();
  bossFight = false;
}

void GamePlayManager::RestartSpawner() {
  if (_foodFlyRoutine) StopRoutine(_foodFlyRoutine);
  _foodFlyRoutine = StartRoutine(FoodFlyInstantiate());
}

void GamePlayManager::GenerateFood(bool isBomb) {
  CurvedManager* curves = CurvedManager::Find();
  if (!_timeLevelData || !_curvedMovePieace || !curves) {
    Log::Error("A time challenge needs its flying piece and its curves");
    return;
  }
  const TimeChallangeItemData& current = _timeLevelData->GetCurrent();
  const FoodPieceTemplate* kind = current.FoodPieceTemplate();
  PathCurved* path = curves->GetRandomPath();
  if (!kind || !path) return;
  float speed = Random::Range(current._speedMin, current._speedMax) * _timeLevelData->SpeedKoef();
  // Pieces that finished their curve leave their slot to the new one and wait to fly again.
  std::erase_if(_curvedPiace, [this](const Ref<CurvedMovePieace>& p) {
    if (p && p->gameObject().activeSelf()) return false;
    if (p) _parkedPiace.emplace_back(p);
    return true;
  });
  CurvedMovePieace* mover = TakeFlyingPiece();
  if (!mover) return;
  mover->StartMove(*kind, *path, speed, isBomb);
  _curvedPiace.emplace_back(mover);
}

CurvedMovePieace* GamePlayManager::TakeFlyingPiece() {
  while (!_parkedPiace.empty()) {
    Ref<CurvedMovePieace> parked = _parkedPiace.back();
    _parkedPiace.pop_back();
    if (!parked) continue;
    parked->Respawn();
    return parked.Get();
  }
  return MakeFlyingPiece();
}

CurvedMovePieace* GamePlayManager::MakeFlyingPiece() {
  CurvedMovePieace* mover = Instantiate(_curvedMovePieace)->GetComponent<CurvedMovePieace>();
  if (!mover) {
    Log::Error("The flying piece template has no CurvedMovePieace");
    return nullptr;
  }
  mover->pooled = true;
  return mover;
}

namespace {
// A pause of no seconds still leaves a frame between waves.
constexpr float kShortestWave = 1.0f / 60.0f;
constexpr int kPiecesAWave = 4;  // up to three pieces, then perhaps a bomb
constexpr int kMostPreparedPieces = 48;
}  // namespace

int GamePlayManager::MostPiecesInFlight() const {
  CurvedManager* curves = CurvedManager::Find();
  if (!_timeLevelData || !curves) return 0;
  const TimeChallangeItemData& current = _timeLevelData->GetCurrent();
  float slowest = current._speedMin * _timeLevelData->SpeedKoef();
  float longest = 0;
  for (const Ref<PathCurved>& path : curves->_paths)
    if (path) longest = std::max(longest, CurvedMovePieace::LongestFlight(*path, slowest));
  // Sent off within the longest flight: waves at least the shortest pause apart,
  // the four a start sends, and a wave a resumed spawner sends at once.
  float period = std::max(float(current._timeBeetwenSpawnMin), kShortestWave);
  float waves = std::floor(longest / period) + 2;
  float most = 4 + kPiecesAWave * waves;
  return int(std::min(most, float(kMostPreparedPieces)));
}

void GamePlayManager::PrepareFlyingPieces() {
  if (!_curvedMovePieace || !_timeLevelData) return;
  int most = MostPiecesInFlight();
  _curvedPiace.reserve(size_t(most));
  _parkedPiace.reserve(size_t(most));
  for (int made = int(_curvedPiace.size() + _parkedPiace.size()); made < most; ++made) {
    CurvedMovePieace* mover = MakeFlyingPiece();
    if (!mover) return;
    if (mover->foodPiece) mover->foodPiece->PrepareHitArea();
    mover->gameObject().SetActive(false);
    _parkedPiace.emplace_back(mover);
  }
  // A bit hangs for half a second and then flies home in a few frames, while a
  // piece in the air is cut once: each kind of bit has one spare for each piece.
  const TimeChallangeItemData& current = _timeLevelData->GetCurrent();
  for (const FoodPieceTemplate& kind : current._foodPieceTemplates)
    for (const PrefabRef& bit : kind.beatenFoodPieces) PrepareFlyingBits(bit, most);
}

Routine GamePlayManager::FoodFlyInstantiate() {
  float timePeriod = 0, time = 0, realTime = 0;
  if (_timeLevelData) {
    const TimeChallangeItemData& current = _timeLevelData->GetCurrent();
    timePeriod = (current._timeMax - 5) / float(current._bomdCount + 1);
  }
  time = timePeriod;
  co_await WaitForEndOfFrame();
  while (_timeLevelData) {
    // A wave: two pieces, or three with even chance (the bound is drawn again at every test).
    for (int i = 0; float(i) < Random::Range(1.0f, 3.0f); ++i) {
      co_await WaitForEndOfFrame();
      GenerateFood(false);
      co_await WaitForEndOfFrame();
    }
    const TimeChallangeItemData& current = _timeLevelData->GetCurrent();
    int pause = Random::Range(current._timeBeetwenSpawnMin, current._timeBeetwenSpawnMax);
    realTime += float(pause);
    if (time < realTime) {
      time += timePeriod;
      GenerateFood(true);
    }
    co_await WaitForSeconds(float(pause));
  }
}

Routine GamePlayManager::UpdateTimeToComplete() {
  progressPercent = 1;
  _timerIsActive = true;
  LevelEvents& events = LevelEvents::Of();
  if (_timeLevelData) events.updateTime.Raise(_timeLevelData->GetCurrent()._timeMax, true);
  for (;;) {
    co_await WaitForEndOfFrame();
    if (!_timerIsActive) co_return;  // paused: the clock keeps the time left
    if (_time <= 0) break;
    _time -= Time::deltaTime();
    int foodMax = _timeLevelData ? _timeLevelData->GetCurrent()._foodMax : 1;
    progressPercent = foodMax > 0 ? float(_foodCount) / float(foodMax) : 1.0f;
    events.updateTime.Raise(_time, true);
    events.updateProgress.Raise(GetLevelTimeText(), true);
  }
  if (!IsTimeGame() || IsDecided()) co_return;
  gameOverChallange = true;
  SetState(LevelState::lost);
  if (_foodFlyRoutine) StopRoutine(_foodFlyRoutine);
  if (GameManager* gm = GameManager::Instance()) gm->GameOverTime(false);
  DestroyChildren();
}

void GamePlayManager::FoodCut() {
  if (!IsTimeGame() || IsDecided()) return;
  _foodCount += 1;
  int foodMax = _timeLevelData ? _timeLevelData->GetCurrent()._foodMax : 1;
  progressPercent = foodMax > 0 ? float(_foodCount) / float(foodMax) : 1.0f;
  LevelEvents::Of().updateProgress.Raise(GetLevelTimeText(), true);
  if (_foodCount < foodMax) return;
  _timerIsActive = false;
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  if (_foodFlyRoutine) StopRoutine(_foodFlyRoutine);
  GameManager* gm = GameManager::Instance();
  if (touchBomb) {
    // The last piece fell while a bomb went off: lost, once (the explosion's
    // end then finds the challenge decided).
    gameOverChallange = true;
    SetState(LevelState::lost);
    if (gm) gm->GameOverTime(false);
    return;
  }
  _timeIsFinish = true;
  gameOverChallange = true;
  if (_timeLevelData) _timeLevelData->PassLevel();
  player().gold = Tools::Utils::AddSaturated(player().gold, 3);
  SetState(LevelState::won);
  if (gm) gm->GameOverTime(true);
}

void GamePlayManager::ResumeTimeChallenge() {
  if (!IsTimeGame() || IsDecided()) return;
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  _timeLevelRoutine = StartRoutine(UpdateTimeToComplete());
  RestartSpawner();  // its bomb schedule starts afresh
}

int GamePlayManager::GetCurrentLevelTimeData() const {
  return _timeLevelData ? _timeLevelData->GetCurrent()._levelId : 0;
}

std::string GamePlayManager::GetLevelTimeText() const {
  return GetLevelText() + " " + std::to_string(GetCurrentLevelTimeData() + 1);
}

std::string GamePlayManager::GetTextCurrentLevel() const {
  return Format("{1} {0}", TimeLevelData::GetLastChallangeItem() + 1, GetLevelText());
}
