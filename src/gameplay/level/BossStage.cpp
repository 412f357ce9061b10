// The level controller at the end of a simple level: the boss-fight banner,
// the boss, and what a boss's death means in each kind of level.
#include <cmath>

#include "gameplay/boss/Boss.h"
#include "gameplay/level/GameManager.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/level/LevelScreens.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/animation/Animator.h"
#include "platform/animation/SkeletonAnimation.h"
#include "platform/data/Prefab.h"
#include "platform/physics/Physics2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/storage/StoredSettings.h"
#include "shell/player/StoredKeys.h"

using namespace engine;

Routine GamePlayManager::StartFightWithBoss() {
  // The banner belongs to the screen registry, which may go while this runs.
  LevelScreens* screens = Provided<LevelScreens>::Find();
  if (SkeletonAnimation* banner = screens ? screens->BossFightSkeleton() : nullptr) {
    banner->gameObject().SetActive(true);
    banner->SetSkin("fight" + StoredSettings::GetString(keys::kLanguage));
  }
  if (Animator* a = screens ? screens->BossFightAnimator() : nullptr) a->Play("TurnDown");
  co_await WaitForSeconds(0.5f);
  if (player().lifeCount > 0) {
    try {
      CreateBoss();
    } catch (const std::exception& e) {
      Log::Debug(Format("The boss could not be made: {0}", e.what()));
    }
  }
  co_await WaitForSeconds(2.8f);
  screens = Provided<LevelScreens>::Find();
  if (Animator* a = screens ? screens->BossFightAnimator() : nullptr) a->Play("TurnUp");
  co_await WaitForSeconds(1.75f);
  screens = Provided<LevelScreens>::Find();
  if (SkeletonAnimation* banner = screens ? screens->BossFightSkeleton() : nullptr) {
    banner->gameObject().SetActive(false);
  }
}

void GamePlayManager::CreateBoss() {
  if (shootPanel) shootPanel->SetActive(true);
  if (!level || !level->bossTemplate) return;
  if (GameObject* boss = _preparedBoss.Get(); boss && !boss->IsDestroyPending()) {
    _preparedBoss = nullptr;
    // Placed as a copy made under this object is; it wakes as one does, in one batch.
    engine::Engine& engine = engine::Engine::Current();
    engine.BeginLifecycleBatch();
    boss->transform().SetParent(&transform(), false);
    engine.EndLifecycleBatch();
    food = boss;
    return;
  }
  food = Instantiate(level->bossTemplate, &transform());
}

namespace {
constexpr int kMostPreparedWeapons = 16;
}  // namespace

void GamePlayManager::PrepareBoss() {
  if (_preparedBoss) Destroy(_preparedBoss.Get());
  _preparedBoss = nullptr;
  if (!level || !level->bossTemplate) return;
  if (!_preparedBossHolder) {
    _preparedBossHolder = GameObject::Create("Prepared boss");
    _preparedBossHolder->SetActive(false);
  }
  _preparedBoss = Instantiate(level->bossTemplate, &_preparedBossHolder->transform());
  // Its outlines split and its physics states ready now: its arrival only switches it on.
  std::vector<PolygonCollider2D*> outlines = _preparedBoss->GetComponentsInChildren<PolygonCollider2D>(true);
  for (PolygonCollider2D* c : outlines) c->SplitPaths();
  Physics2D::Reserve(int(_preparedBoss->GetComponentsInChildren<Rigidbody2D>(true).size()),
                     int(_preparedBoss->GetComponentsInChildren<Collider2D>(true).size()));
  Boss* boss = _preparedBoss->GetComponent<Boss>();
  if (boss) boss->PrepareHealthBar();
  // One weapon stays in it for every hit; one more may bounce off meanwhile.
  float hits = boss && boss->damage > 0 ? std::ceil(boss->health / boss->damage) : 0.0f;
  int spares = int(std::min(hits, float(kMostPreparedWeapons))) + 1;
  if (Shooter* s = Shooter::Instance()) s->PrepareSpares(spares);
}

void GamePlayManager::OnBossDefeth() {
  if (IsDecided()) return;
  switch (_currentGameType) {
    case GameType::game:
      SetState(LevelState::won);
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
