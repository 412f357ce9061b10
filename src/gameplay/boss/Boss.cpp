/*
 * Carries a boss from its first hit to its removal. A hit lowers health, restarts the glide of the
 * bar and updates the score and the level; the hit that brings health to zero starts Death, which
 * breaks the boss apart, waits, and ends in OnDeath, where the level is told and the object goes.
 * The bar is no child of the boss, so its position, visibility and removal are all handled here by
 * hand.
 */
#include "gameplay/boss/Boss.h"

#include <cmath>

#include "gameplay/level/LevelEvents.h"
#include "gameplay/level/GamePlayManager.h"
#include "platform/data/ComponentRegistry.h"
#include "platform/audio/AudioSource.h"
#include "platform/data/Prefab.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/storage/StoredSettings.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Widgets.h"
#include "shell/player/SettingsManager.h"
#include "shell/player/StoredKeys.h"
#include "gameplay/level/LevelScreens.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "foundation/Utils.h"

using namespace engine;

void Boss::Describe(Fields<Boss>& f) {
  f.Field("items", &Boss::items)
      .Field("health", &Boss::health)
      .Field("damage", &Boss::damage)
      .Field("timeForSmoothUpdateSlider", &Boss::timeForSmoothUpdateSlider)
      .Field("soundSource", &Boss::soundSource)
      .Field("deathSound", &Boss::deathSound)
      .Field("bossDeathTemplates", &Boss::bossDeathTemplates)
      .Field("brokenDishes", &Boss::brokenDishes);
}

// A second call returns at once, so a boss prepared ahead keeps the same bar when Start calls this
// again.
void Boss::PrepareHealthBar() {
  if (healhtbar) return;
  // Its own object, kept upright above the turning boss (see LateUpdate).
  ui::Canvas* bar = ui::CreateWorldCanvas("HealthBar", {260, 34});
  bar->sortingOrder = 60;  // over the boss-fight banner (50) while it passes
  healthBarObject_ = &bar->gameObject();
  ui::Slider* slider = ui::CreateSlider(bar->transform(), "Health", {0, 0}, {260, 34}, Color::Hex(0xF0435B), false);
  slider->interactable = false;
  healhtbar = slider;
  // An inactive boss does not hide a separate object, so the bar is switched off here until Start
  // shows it.
  if (!isActiveAndEnabled()) healthBarObject_->SetActive(false);
}

void Boss::Start() {
  // Whatever health the boss starts with becomes the full mark, in place of the default 300.
  maxHealth = health;
  PrepareHealthBar();
  if (healthBarObject_) healthBarObject_->SetActive(true);
  ShowHealth(1);
}

void Boss::LateUpdate() {
  if (!healthBarObject_) return;
  // A boss drawn smaller by its holder (a challenge's two) keeps its bar as close.
  Vector3 local = transform().localScale();
  // Dividing out the boss's own scale leaves that of its parents: lossy 0.5 over local 1 gives
  // 0.5, and the bar floats 1.3 units up instead of 2.6. A zero local scale counts as 1 to avoid
  // the division.
  float held = local.x != 0 ? std::fabs(transform().lossyScale().x / local.x) : 1.0f;
  healthBarObject_->transform().SetPosition(transform().position() + Vector3(healthBarOffset * held, 0));
}

void Boss::OnDestroy() {
  if (healthBarObject_) Destroy(healthBarObject_.Get());
}

void Boss::ShowHealth(float value) {
  // Kept even without a slider, because the next glide starts from this value.
  healthBarValue = value;
  if (healhtbar) healhtbar->SetValueWithoutNotify(value);
}

Routine Boss::GlideHealthBar(float to) {
  float from = healthBarValue;
  // The floor keeps the division by length valid when the glide time is set to zero.
  float length = std::max(0.0001f, timeForSmoothUpdateSlider);
  for (float t = 0; t < length; t += Time::deltaTime()) {
    ShowHealth(from + (to - from) * (t / length));
    co_await NextFrame();
  }
  // The loop ends without ever showing the exact target, so it is set here.
  ShowHealth(to);
}

void Boss::OnTakeDamage() {
  // Hits can still arrive while Death is waiting; they must not start a second death or score
  // again.
  if (dying_) return;
  health -= damage;
  // The stopped glide leaves healthBarValue where it had got to, so the new one goes on from there
  // without a jump. With 300 health and 100 damage the first target is 200 / 300, about 0.67;
  // health below zero is clamped to an empty bar.
  if (healthBarRoutine) StopRoutine(healthBarRoutine);
  healthBarRoutine = StartRoutine(GlideHealthBar(maxHealth > 0 ? std::max(0.0f, health / maxHealth) : 0.0f));
  TBM::Player::Instance().score = Tools::Utils::AddSaturated(TBM::Player::Instance().score, 1);
  LevelEvents::Of().updateUI.Raise();
  SettingsManager& settings = SettingsManager::Instance();
  settings.PlayPeekVibration();
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->UpdateHealth(damage);
  if (health <= 0) {
    if (settings.isSoundTurnedOn && deathSound) deathSound->Play();
    dying_ = true;
    StartRoutine(Death());
  } else if (settings.isSoundTurnedOn && soundSource) {
    soundSource->Play();
  }
}

void Boss::CatchWeapon(GameObject& collisionObject) { collisionObject.transform().SetParent(&transform(), true); }

Routine Boss::Death() {
  GamePlayManager* gm = GamePlayManager::Instance();
  if (gm && gm->shootPanel) gm->shootPanel->SetActive(false);
  Vector3 at = transform().position();
  Quaternion rot = transform().rotation();
  if (brokenDishes.empty()) Log::Info("Boss without dishes!");
  for (auto& dish : brokenDishes)
    if (dish) Instantiate(dish, nullptr, at, rot);
  // The weapons stuck in it go back to the launcher's spares; its own sound holders
  // stay to finish their sounds; anything else goes.
  // From the last: a weapon leaving the list leaves the ones before it in place.
  for (size_t i = transform().children().size(); i-- > 0;) {
    GameObject* o = &transform().children()[i]->gameObject();
    bool sound = (soundSource && &soundSource->gameObject() == o) || (deathSound && &deathSound->gameObject() == o);
    if (sound) continue;
    if (Weapon* stuck = o->GetComponent<Weapon>()) {
      o->transform().SetParent(nullptr, true);
      Shooter::Retire(*stuck);
    } else {
      Destroy(o);
    }
  }
  // The object itself must last through the waits below, for its sounds and for OnDeath, so only
  // what can be seen or hit is removed now.
  if (SpriteRenderer* r = GetComponent<SpriteRenderer>()) Destroy(r);
  for (PolygonCollider2D* c : GetComponents<PolygonCollider2D>()) {
    // Disabled first, so that it takes no more hits while its removal is pending.
    c->SetEnabled(false);
    Destroy(c);
  }
  if (items) Destroy(items.Get());
  if (healthBarObject_) Destroy(healthBarObject_.Get());
  for (auto& effect : bossDeathTemplates)
    if (effect) Instantiate(effect, nullptr, at, rot);

  // A simple game reaches OnDeath after 2.5 seconds, other modes after 1; the blocker is up for
  // the last second in both.
  if (gm && gm->IsSimpleGame()) co_await WaitForSeconds(1.5f);
  LevelScreens* screens = Provided<LevelScreens>::Find();
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(true);
  co_await WaitForSeconds(1.0f);
  // Looked up again because the screens may have changed during the wait.
  screens = Provided<LevelScreens>::Find();
  if (GameObject* blocker = screens ? screens->BlockScreen() : nullptr) blocker->SetActive(false);
  OnDeath();
}

void Boss::OnDeath() {
  if (GamePlayManager* gm = GamePlayManager::Instance()) gm->OnBossDefeth();
  StoredSettings::SetString(keys::kFirstLaunch, "true");
  StoredSettings::Save();
  Destroy(&gameObject());
}

void BrokenDishes::Start() {
  // The force is relative to the shard, which was created with the boss's rotation, so the shards
  // fly apart along the boss's own axes.
  if (Rigidbody2D* body = GetComponent<Rigidbody2D>()) body->AddRelativeForce(forceDirection);
  Destroy(&gameObject(), 3.0f);
}

void BrokenDishes::Update() { transform().Rotate({0, 0, rotationSpeed}); }
