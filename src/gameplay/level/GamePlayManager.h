#pragma once
// The level controller: runs one single-player level from its start to its end
// (stages, bombs, lives, the boss stage, the switch between the kinds of level).
#include <functional>
#include <string>
#include <vector>

#include "foundation/SingleInstance.h"
#include "gameplay/catalogue/AssetRecord.h"
#include "gameplay/catalogue/Challenges.h"
#include "gameplay/catalogue/LevelData.h"
#include "gameplay/weapons/ThrowSettlement.h"
#include "platform/Engine.h"
#include "platform/data/DataTypes.h"
#include "shell/player/Player.h"

namespace engine {
class Animator;
class SpriteRenderer;
}  // namespace engine
class FoodTweener;
class CurvedMovePieace;
class Weapon;

// Where the running level is. The flags below keep the lifetimes the level's
// rules give them; this is the one value code reads to know what is going on.
enum class LevelState {
  none,           // no level started yet, or the level was left
  stage,          // a food turns on the plate
  stageChange,    // the last piece was cut; the next food (or the boss) comes soon
  bossStage,      // the boss of a simple level, or the bosses of a boss challenge
  explosion,      // a bomb went off; lives are taken when it ends
  continueOffer,  // the lives ran out; the continue screen covers the level
  won,
  lost,
};
const char* LevelStateName(LevelState state);

class GamePlayManager : public SingleInstance<GamePlayManager>, public ThrowSettlement {
 public:
  enum class GameType { game = 0, bossFight = 1, timeFight = 2 };
  using Direction = ::Direction;

  static GamePlayManager* Instance() { return Find(); }
  TBM::Player& player() const { return TBM::Player::Instance(); }

  // --- scene values ---
  engine::Ref<engine::GameObject> shootPanel;
  engine::Ref<FoodTweener> foodTweener;
  engine::Ref<engine::Animator> missingGradient;
  engine::Ref<engine::Animator> catAnimator;
  engine::Ref<engine::Component> catRenderer;  // draws the cat; switched on at level start
  engine::Ref<engine::GameObject> catsShadow;
  engine::PrefabRef catBomb;
  engine::AssetPath bombSprite;
  float timeBeforeCreatingFood = 0.6f;
  engine::PrefabRef bossChallangeParents;
  engine::PrefabRef _curvedMovePieace;
  engine::AssetPath _bgSimpleGame, _bgSimplePaternGame, _bgTimeGame, _bgTimePaternGame, _bgBossGame,
      _bgBossPaternGame;
  AssetRecord<TimeLevelData> _timeLevelData;
  AssetRecord<BossChallange> _bossChallangeItemData;

  // --- state ---
  const LevelData* level = nullptr;
  std::vector<engine::Ref<engine::GameObject>> beatenPieces;
  // Bits made for cut flying pieces, kept switched off once done and handed out again by prefab.
  void KeepFlyingBit(engine::GameObject& bit);
  // The most pieces the time challenge's spawner can have in the air at once (capped).
  int MostPiecesInFlight() const;
  engine::GameObject* TakeFlyingBit(const engine::PrefabRef& from);
  // Makes spare bits of `from` until `count` wait (kept switched off under a holder of their own).
  void PrepareFlyingBits(const engine::PrefabRef& from, int count);
  std::vector<engine::Ref<engine::GameObject>> _spareFlyingBits;
  engine::Ref<engine::GameObject> _spareBitsHolder;
  engine::Ref<engine::GameObject> food;
  engine::Ref<engine::GameObject> food1;
  std::vector<engine::Ref<engine::GameObject>> pieceOfCurrentFood;
  float levelSpeedScale = 1;
  int activeStage = 0;
  int activeLevel = 1;
  float levelProgress = 0;
  float stageProgress = 0;
  float progressPercent = 0;
  bool isAvailableToContinue = true;
  int piecesOnKnife = 0;
  bool bossFight = false;
  bool touchBomb = false;
  bool immortality = false;
  // Down from the home screen's first play until the player's first throw (the tap hint shows meanwhile).
  static inline bool isTutorialComplete = true;
  bool gameOver = false;
  bool gameOverChallange = false;
  engine::RoutineHandle onBombExplosionCo;
  std::vector<engine::Ref<CurvedMovePieace>> _curvedPiace;
  // Flying pieces that finished their curve, kept for the next spawns.
  std::vector<engine::Ref<CurvedMovePieace>> _parkedPiace;
  engine::RoutineHandle _timeLevelRoutine, _foodFlyRoutine;
  bool _timerIsActive = false;
  float _time = 0;
  int _foodCount = 0;
  bool _timeIsFinish = false;
  float _countCurrent = 0;
  float _countMax = 10;
  GameType _currentGameType = GameType::game;

  // --- the level's state ---
  LevelState state() const { return _state; }
  // Won or lost: no more lives, score or level events.
  bool IsDecided() const { return _state == LevelState::won || _state == LevelState::lost; }

  // --- operations ---
  void StartLevel(int currentLevel);
  void TimeLevelStart();
  void BossLevelStart();
  void StartAgain(int level);
  bool IsSimpleGame() const { return _currentGameType == GameType::game; }
  bool IsBossGame() const { return _currentGameType == GameType::bossFight; }
  bool IsTimeGame() const { return _currentGameType == GameType::timeFight; }
  bool AllowUpdate() const { return IsSimpleGame(); }
  void CreateNewFood();
  engine::Routine CreateNewFoodCo(engine::Ref<engine::GameObject> sender);
  void FindAllActivePiecesOfFood();
  void ReplacePieceOfFoodWithBomb(int replaceCount);
  void CalculateProgressPercent();
  // A flying weapon reached the wall: scores the throw (a life when it cut nothing).
  void SettleThrow(Weapon& weapon) override;
  void SetPiecesOnKnife(int count) override { piecesOnKnife = count; }
  void OnMishit(int lostLifes) override;
  void OnLoseAllLifes();
  void RestoreHealth();
  void Resume();
  void Pause() { _timerIsActive = false; }
  void OnStartToPlay();
  void OnBombExplosion(engine::GameObject& go) override;
  void DeleteAllBeatenPieces();
  bool OnDeleteFood();
  void OnCatEatAnimation();
  void DeleteFood(engine::GameObject* f);
  engine::Routine StartFightWithBoss();
  void CreateBoss();
  // The level's boss made ahead (switched off) with a spare weapon for every hit it
  // takes, so its arrival only switches it on.
  void PrepareBoss();
  engine::Ref<engine::GameObject> _preparedBoss;
  engine::Ref<engine::GameObject> _preparedBossHolder;
  void OnBossDefeth();
  void UpdateHealth(float damageMinus);
  void SetBoss();
  void StopCount();
  void FoodCut();  // counts a cut in a time challenge
  void SetRandomFood();
  void GenerateFood(bool isBomb);
  engine::Routine FoodFlyInstantiate();   // the spawner
  engine::Routine UpdateTimeToComplete();  // the clock
  std::string GetLevelText() const;
  std::string GetLevelBossText() const;
  std::string GetLevelTimeText() const;
  std::string GetTextCurrentBossLevel() const;
  std::string GetTextCurrentLevel() const;
  int GetCurrentLevelTimeData() const;
  int GetCurrentLevelBossData() const;
  void SetStartCatPosition();
  engine::Routine Delay(float time, std::function<void()> onDelayFinished);

  void Start() override;

  // Number of stages of the running level.
  int StageCount() const { return level ? int(level->_stageData.size()) : 0; }

  static void Describe(engine::Fields<GamePlayManager>& f);

 private:
  // What every level start does first, whatever its kind.
  void ResetForLevel(GameType type);
  // The state at the end of a start, a continue or an explosion: the stage or the boss.
  void BackToPlay();
  void SetState(LevelState state);
  engine::Routine ExplosionRoutine(engine::Ref<engine::GameObject> go);
  // The cat's blast at `at`: the kept effect played again, or a new one while it still plays.
  void PlayCatBomb(const engine::Vector3& at);
  engine::Ref<engine::GameObject> _catBombEffect;
  engine::Vector3 _catBombMadeAt{0.0f};
  void DestroyChildren();
  // A parked flying piece readied for a new spawn, or a new one from the template.
  CurvedMovePieace* TakeFlyingPiece();
  CurvedMovePieace* MakeFlyingPiece();
  // Parks that many pieces, and spare bits for them, before the clock starts.
  void PrepareFlyingPieces();
  void DestroyFlyingPieces();
  void RestartSpawner();
  // Leaving the pause: the clock goes on from the time left, the spawner starts afresh.
  void ResumeTimeChallenge();

  LevelState _state = LevelState::none;
};
