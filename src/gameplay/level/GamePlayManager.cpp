// The level controller's work shared by every kind of level: the start, lives,
// the continue, bombs, removing targets and the texts. The kinds have their own
// files: SimpleLevel.cpp, BossStage.cpp, BossChallenge.cpp, TimeChallenge.cpp.
#include "gameplay/level/GamePlayManager.h"

#include "gameplay/boss/Boss.h"
#include "gameplay/cat/BeatenFoodPiece.h"
#include "gameplay/cat/CurvedPaths.h"
#include "gameplay/food/Food.h"
#include "gameplay/food/FoodPiece.h"
#include "gameplay/catalogue/CacheManager.h"
#include "gameplay/food/FoodTweener.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/LevelEvents.h"
#include "gameplay/level/LevelScreens.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/animation/Animator.h"
#include "platform/animation/ParticleBurst.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/data/Prefab.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"
#include "services/analytics/Analytics.h"
#include "services/localisation/Texts.h"
#include "shell/player/SettingsManager.h"
#include "foundation/Utils.h"

using namespace engine;

// The switch has no default, so a compiler can point out a state added without a name. The last
// return serves values outside the enum.
const char* LevelStateName(LevelState state) {
  switch (state) {
    case LevelState::none: return "none";
    case LevelState::stage: return "stage";
    case LevelState::stageChange: return "stage change";
    case LevelState::bossStage: return "boss stage";
    case LevelState::explosion: return "explosion";
    case LevelState::continueOffer: return "continue offer";
    case LevelState::won: return "won";
    case LevelState::lost: return "lost";
  }
  return "?";
}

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

// Puts the cat at a fixed share of the screen whatever its size: on 1000 by 2000 pixels, the point
// is 200, 200. Only x and y are taken from it; the cat keeps its own depth.
void GamePlayManager::SetStartCatPosition() {
  Camera* camera = Camera::main();
  GameObject* cat = engine::Engine::Current().FindWithTag("Cat");
  if (!camera || !cat) return;
  Vector3 screen(camera->pixelWidth() * 0.2f, camera->pixelHeight() * 0.1f, 10.0f);
  Vector3 world = camera->ScreenToWorldPoint(screen);
  cat->transform().SetPosition({world.x, world.y, cat->transform().position().z});
}

// Setting the present state again does nothing, so the log shows real changes only. No transition
// is refused here: callers check IsDecided themselves before leaving a finished level.
void GamePlayManager::SetState(LevelState state) {
  if (state == _state) return;
  Log::Debug("Level: {0} -> {1}", LevelStateName(_state), LevelStateName(state));
  _state = state;
}

// Finds the state to return to after an explosion or a continue. The bossFight flag covers the
// boss at the end of a simple level, IsBossGame the boss challenge.
void GamePlayManager::BackToPlay() { SetState(bossFight || IsBossGame() ? LevelState::bossStage : LevelState::stage); }

// --- level starts -----------------------------------------------------------

void GamePlayManager::DestroyFlyingPieces() {
  for (auto* list : {&_curvedPiace, &_parkedPiace}) {
    for (auto& piece : *list) {
      if (!piece) continue;
      piece->pooled = false;
      piece->DestroyPiace();
    }
    list->clear();
  }
}

void GamePlayManager::DestroyChildren() {
  for (Transform* child : transform().children()) Destroy(&child->gameObject());
}

// Clears what the last level left and prepares the screens for the new kind. Routines are stopped
// first so that none wakes up later and acts on targets that are gone. The level state is not set
// here; the method starting the level must do that and create its targets.
void GamePlayManager::ResetForLevel(GameType type) {
  StopAllRoutines();
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  DestroyFlyingPieces();
  if (_preparedBoss) Destroy(_preparedBoss.Get());
  _preparedBoss = nullptr;
  // The last level's food goes back to the cache while the old kind still says how.
  DeleteFood(food.Get());
  // In a simple level DeleteFood has already cleared this reference, so a food given back to the
  // cache is not destroyed here.
  if (food) Destroy(food.Get());
  if (food1) Destroy(food1.Get());
  food = nullptr;
  food1 = nullptr;

  _currentGameType = type;
  LevelEvents& events = LevelEvents::Of();
  switch (type) {
    case GameType::game: events.updateBG.Raise(_bgSimpleGame.path, _bgSimplePaternGame.path); break;
    case GameType::bossFight: events.updateBG.Raise(_bgBossGame.path, _bgBossPaternGame.path); break;
    case GameType::timeFight: events.updateBG.Raise(_bgTimeGame.path, _bgTimePaternGame.path); break;
  }
  events.updateTime.Raise(0, false);
  events.showGameScreen.Raise();
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  events.hideHome.Raise();

  bossFight = false;
  touchBomb = false;
  _timeIsFinish = false;
  piecesOnKnife = 0;
  gameOver = false;
  gameOverChallange = false;
  Provided<Analytics>::Get().StartLevelPlaying();
}

// The level number matters only to a simple level; the other kinds find their own content.
void GamePlayManager::StartAgain(int lvl) {
  switch (_currentGameType) {
    case GameType::game: StartLevel(lvl); break;
    case GameType::bossFight: BossLevelStart(); break;
    case GameType::timeFight: TimeLevelStart(); break;
  }
}

// --- throws and lives -----------------------------------------------------------

void GamePlayManager::SettleThrow(Weapon& weapon) {
  // A throw that cut nothing costs one life. This is settled before the score because it may
  // decide the level, and a decided level takes no more points. The piece count is cleared only at
  // the end, since the miss test and the score both read it.
  if (piecesOnKnife <= 0) OnMishit(1);
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  if (!IsDecided()) player().score = Tools::Utils::AddSaturated(player().score, Weapon::GetReceivedPoints(piecesOnKnife));
  CalculateProgressPercent();
  Shooter::Retire(weapon);
  LevelEvents::Of().updateUI.Raise();
  piecesOnKnife = 0;
}

// With immortality the miss is still shown, but no life is taken. Several lives can go at once and
// the count may pass below zero, hence the test for zero or less.
void GamePlayManager::OnMishit(int lostLifes) {
  if (gameOverChallange || IsDecided()) return;
  if (!immortality) player().lifeCount -= lostLifes;
  if (missingGradient) missingGradient->Play("MissingGradient");
  if (player().lifeCount <= 0) OnLoseAllLifes();
}

// Works in two steps. While a continue is available, the first call uses it up and shows the
// offer; a later call, or the first one in a boss challenge, ends the level as lost.
void GamePlayManager::OnLoseAllLifes() {
  if (IsDecided()) return;
  if (isAvailableToContinue) {
    isAvailableToContinue = false;
    _timerIsActive = false;
    SetState(LevelState::continueOffer);
    LevelEvents::Of().showContinue.Raise();
  } else {
    // Set before the game manager is called, so that misses arriving from now on are ignored by
    // OnMishit.
    gameOverChallange = true;
    SetState(LevelState::lost);
    if (GameManager* gm = GameManager::Instance()) {
      switch (_currentGameType) {
        case GameType::game: gm->GameOver(); break;
        case GameType::timeFight: gm->GameOverTime(false); break;
        case GameType::bossFight: gm->GameOverBoss(false); break;
      }
    }
    // Comes after the game manager's call, which gives a simple level's food back to the cache.
    // Destroying the children first could take that food with them.
    DestroyChildren();
    DestroyFlyingPieces();
  }
  // Reached by both branches, because the timed level and the arriving food must not run on behind
  // the continue offer either.
  if (_timeLevelRoutine) StopRoutine(_timeLevelRoutine);
  if (_foodFlyRoutine) StopRoutine(_foodFlyRoutine);
}

// The bomb and game-over flags are cleared before play resumes; left set, they would keep misses
// from counting and the cat from moving its mouth.
void GamePlayManager::RestoreHealth() {
  player().lifeCount = GameManager::Instance() ? GameManager::Instance()->maxHealthCount : 3;
  touchBomb = false;
  gameOver = false;
  gameOverChallange = false;
  BackToPlay();
  Resume();
}

void GamePlayManager::Resume() {
  _timerIsActive = true;
  ResumeTimeChallenge();
}

// Allows one continue for the play that starts here, as OnLoseAllLifes clears the flag when it
// makes the offer. The food is created before the tweener is told to rotate.
void GamePlayManager::OnStartToPlay() {
  if (catRenderer) catRenderer->SetEnabled(true);
  if (catsShadow) catsShadow->SetActive(true);
  isAvailableToContinue = true;
  CreateNewFood();
  if (foodTweener) foodTweener->StartRotate();
}

// --- bombs ------------------------------------------------------------------

void GamePlayManager::OnBombExplosion(GameObject& go) {
  // A bomb hit after the time ran out or the level was decided has no effect. Otherwise the flags
  // and the state are set at once, while the loss of lives waits in ExplosionRoutine until the
  // blast has been seen.
  if (_timeIsFinish || IsDecided()) return;
  touchBomb = true;
  gameOver = true;
  SetState(LevelState::explosion);
  if (shootPanel) shootPanel->SetActive(false);
  DeleteAllBeatenPieces();
  SettingsManager& settings = SettingsManager::Instance();
  if (settings.isVibrationTurnedOn) {
    settings.bombIsVibrating = true;
    settings.PlayHandheldVibration();
    StartRoutine(Delay(1.1f, [] {
      // The settings may be gone when the 1.1 seconds are over, so they are looked for again
      // instead of being captured.
      if (SettingsManager::Exists()) SettingsManager::Instance().bombIsVibrating = false;
    }));
  }
  if (SpriteRenderer* r = go.GetComponent<SpriteRenderer>()) r->color = Color(0, 0, 0, 0);
  LevelScreens* screens = Provided<LevelScreens>::Find();
  // Blocks the screen during the blast; ExplosionRoutine lifts the block after 1.5 seconds.
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(true);
  onBombExplosionCo = StartRoutine(ExplosionRoutine(&go));
}

Routine GamePlayManager::ExplosionRoutine(Ref<GameObject> go) {
  if (catBomb && go) PlayCatBomb(go->transform().position());
  if (go) {
    // In a simple level the bomb's parent is switched off, and everything under it disappears too.
    // In the other kinds only the bomb goes.
    if (IsSimpleGame()) {
      if (Transform* holder = go->transform().parent()) holder->gameObject().SetActive(false);
    } else {
      go->SetActive(false);
    }
  }
  if (catAnimator) catAnimator->Play("IdleToCharred");
  SettingsManager::Instance().PlayBombExplosion();
  co_await WaitForSeconds(1.5f);
  // Looked up again after the wait, since the screens may have changed or gone meanwhile.
  LevelScreens* screens = Provided<LevelScreens>::Find();
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(false);
  // Decided meanwhile (the clock ran out, the last piece fell): the end screen is up.
  if (IsDecided()) co_return;
  if (Shooter* s = Shooter::Instance()) s->CreateNewWeapon();
  // Takes all the lives left: with 2 lives, 2 are lost and OnLoseAllLifes follows. With
  // immortality nothing is taken, so the state is still explosion at the next test.
  OnMishit(player().lifeCount);
  if (_state == LevelState::explosion) {
    // Lives were kept (immortality): play on, with the food a stage change left out.
    BackToPlay();
    if (!food && IsSimpleGame() && !bossFight) CreateNewFood();
  }
  LevelEvents::Of().updateUI.Raise();
  if (shootPanel) shootPanel->SetActive(true);
  co_await WaitForSeconds(1.5f);
  // The flag is held for another 1.5 seconds after the blast is settled, and the cat's eating
  // animations stay off until then.
  gameOver = false;
}

// Keeps one blast effect and replays it, to save making a new one for each bomb. If the kept one
// is still playing, a second blast gets a copy of its own. If it is missing or being destroyed,
// the new copy takes its place, provided it has a ParticleBurst.
void GamePlayManager::PlayCatBomb(const Vector3& at) {
  // The effect keeps its own rotation and starts where it is made, then moves to the bomb.
  ParticleBurst* kept = _catBombEffect ? _catBombEffect->GetComponent<ParticleBurst>() : nullptr;
  if (!kept || kept->isPlaying() || _catBombEffect->IsDestroyPending()) {
    GameObject* made = Instantiate(catBomb);
    Vector3 madeAt = made->transform().position();
    made->transform().SetPosition(at);
    if (kept && !_catBombEffect->IsDestroyPending()) return;  // a one-off beside the kept one
    ParticleBurst* burst = made->GetComponent<ParticleBurst>();
    if (!burst) return;
    burst->destroyWhenDone = false;  // kept, idle between blasts
    _catBombEffect = made;
    _catBombMadeAt = madeAt;
    return;
  }
  // Switching it off and on makes it play again. It is enabled at the place where it was first
  // made and then moved, so a replay goes through the same steps as a new copy.
  _catBombEffect->SetActive(false);
  _catBombEffect->transform().SetPosition(_catBombMadeAt);
  _catBombEffect->SetActive(true);  // plays on enable
  _catBombEffect->transform().SetPosition(at);
}

// Puts a used bit aside for TakeFlyingBit. A bit that does not know its prefab could never be
// matched to a later request, so it is destroyed.
void GamePlayManager::KeepFlyingBit(GameObject& bit) {
  BeatenFoodPiece* b = bit.GetComponent<BeatenFoodPiece>();
  if (!b || !b->madeFrom || bit.IsDestroyPending()) {
    Destroy(&bit);
    return;
  }
  b->StopAllRoutines();
  b->woveToCat = false;
  bit.SetActive(false);
  // A bit listed twice could be handed out to two pieces at once, so one already waiting is not
  // added again.
  for (const Ref<GameObject>& kept : _spareFlyingBits)
    if (kept.Get() == &bit) return;
  _spareFlyingBits.emplace_back(&bit);
}

// Returns a waiting bit made from the same prefab, taken off the list and still switched off; the
// caller must place and enable it. Null means none is waiting and a new one has to be made.
GameObject* GamePlayManager::TakeFlyingBit(const PrefabRef& from) {
  for (size_t i = 0; i < _spareFlyingBits.size(); ++i) {
    GameObject* bit = _spareFlyingBits[i].Get();
    BeatenFoodPiece* b = bit && !bit->IsDestroyPending() ? bit->GetComponent<BeatenFoodPiece>() : nullptr;
    if (bit && !b) continue;
    if (b && !(b->madeFrom == from)) continue;
    // The last entry fills the gap, so nothing is shifted, and the index steps back to look at the
    // moved entry. With A, B, C and a dead A, C moves to place 0 and is examined next. At index 0
    // the step back wraps round, and the loop's increment brings it to 0 again.
    _spareFlyingBits[i] = _spareFlyingBits.back();
    _spareFlyingBits.pop_back();
    --i;
    if (!b) continue;
    // Still, as one just made: the wake-up kick alone sets it moving.
    if (b->pieceBody) {
      b->pieceBody->SetVelocity({0, 0});
      b->pieceBody->SetAngularVelocity(0);
    }
    return bit;
  }
  return nullptr;
}

// Tops the waiting bits up to count instead of adding count more: with 2 waiting and 5 wanted, 3
// are made. Bits of other prefabs do not count.
void GamePlayManager::PrepareFlyingBits(const PrefabRef& from, int count) {
  if (!from) return;
  int waiting = 0;
  for (const Ref<GameObject>& kept : _spareFlyingBits) {
    BeatenFoodPiece* b = kept && !kept->IsDestroyPending() ? kept->GetComponent<BeatenFoodPiece>() : nullptr;
    waiting += b && b->madeFrom == from ? 1 : 0;
  }
  if (waiting >= count) return;
  if (!_spareBitsHolder) {
    // Switched off, so a bit made in it wakes only where a piece is cut.
    _spareBitsHolder = GameObject::Create("Spare bits");
    _spareBitsHolder->SetActive(false);
  }
  _spareFlyingBits.reserve(_spareFlyingBits.size() + size_t(count - waiting));
  int bodies = 0, colliders = 0;
  for (; waiting < count; ++waiting) {
    GameObject* bit = Instantiate(from, &_spareBitsHolder->transform());
    BeatenFoodPiece* b = bit->GetComponent<BeatenFoodPiece>();
    if (!b) {
      Log::Error(Format("The bit '{0}' has no BeatenFoodPiece", from->path()));
      Destroy(bit);
      return;
    }
    bit->SetActive(false);
    // Both marks are needed for reuse: the first makes DeleteAllBeatenPieces keep the bit, the
    // second lets TakeFlyingBit match it to its prefab.
    b->madeForFlyingPiece = true;
    b->madeFrom = from;
    _spareFlyingBits.emplace_back(bit);
    bodies += int(bit->GetComponentsInChildren<Rigidbody2D>(true).size());
    colliders += int(bit->GetComponentsInChildren<Collider2D>(true).size());
  }
  // Asked once with the totals of the new bits, not once for each bit.
  Physics2D::Reserve(bodies, colliders);
}

void GamePlayManager::DeleteAllBeatenPieces() {
  CacheManager* cache = CacheManager::Instance();
  for (auto& bit : beatenPieces) {
    if (!bit) continue;
    // Moved out from under the target with its world position kept, so that destroying the target
    // does not destroy the bit too.
    if (cache && cache->beatenPiecesParent) bit->transform().SetParent(cache->beatenPiecesParent.Get(), true);
    bit->SetActive(false);
    BeatenFoodPiece* b = bit->GetComponent<BeatenFoodPiece>();
    if (b && b->madeForFlyingPiece) KeepFlyingBit(*bit);
  }
  beatenPieces.clear();
}

// --- the cat and the targets ----------------------------------------------------

bool GamePlayManager::OnDeleteFood() {
  // The result tells the caller whether the cat reacted; after a bomb or a game over it does not.
  if (touchBomb || gameOver) return false;
  if (catAnimator) catAnimator->Play("CloseMouth");
  return true;
}

void GamePlayManager::OnCatEatAnimation() {
  if (touchBomb || gameOver) return;
  if (catAnimator) catAnimator->Play("OpenMouth");
}

// A simple level returns its food to the cache for reuse, while the other kinds destroy their
// targets. The kind is read from the current game type, so this must run before that type changes.
// A boss at the end of a simple level is removed by the last line, even when no food is passed.
void GamePlayManager::DeleteFood(GameObject* f) {
  if (f) {
    if (IsSimpleGame()) {
      CacheManager* cache = CacheManager::Instance();
      // Stages count from one and the list from zero: stage 3 reads entry 2. Outside the list the
      // food is not returned, but the reference is still dropped.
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

// --- texts --------------------------------------------------------------------

std::string GamePlayManager::GetLevelText() const { return Texts::Of("levelText"); }

// The callback is taken by value so that it lives through the wait. It never runs if the routine
// is stopped first, as ResetForLevel does.
Routine GamePlayManager::Delay(float time, std::function<void()> onDelayFinished) {
  co_await WaitForSeconds(time);
  if (onDelayFinished) onDelayFinished();
}
