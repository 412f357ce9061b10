/*
 * Turns a weapon's entry into the sector's trigger into a catch and a payout. The trigger starts a
 * routine that shuts the throw input, pays the sector's award unless the wheel's gotAward flag is
 * already set, and pins the weapon to the sector. One second later the routine asks the wheel for
 * its popup and stops it.
 */
#include "shell/wheel/FortuneZone.h"

#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "gameplay/weapons/Weapon.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "shell/wheel/Tweener.h"

using namespace engine;

void FortuneZone::OnEnable() { currentAward = startAward; }

void FortuneZone::OnTriggerEnter2D(Collider2D& other) {
  // The collider may sit on a child of the weapon, so the tag is read from the object that owns
  // the body when there is one.
  GameObject& weapon = other.attachedRigidbody() ? other.attachedRigidbody()->gameObject() : other.gameObject();
  if (!weapon.CompareTag("Weapon")) return;
  // A weapon already caught (by this sector or another) is not caught twice.
  if (Transform* holder = weapon.transform().parent(); holder && holder->gameObject().GetComponent<FortuneZone>()) return;
  StartRoutine(HitSequence(Ref<GameObject>(&weapon)));
}

void FortuneZone::OnHit() {
  FortuneWheel* w = wheel.Get();
  if (!w) return;
  w->gotAward = true;
  w->GetAward(currentAward);
  // Once paid, the sector is worth five coins until OnEnable puts startAward back.
  currentAward = FortuneWheel::Award::fiveCoin;
}

void FortuneZone::CatchWeapon(GameObject& weapon) {
  Weapon* w = weapon.GetComponent<Weapon>();
  if (Rigidbody2D* body = weapon.GetComponent<Rigidbody2D>()) {
    body->Sleep();
    Destroy(body);
  }
  // Every collider of the caught weapon goes quiet, so it cannot be caught or settled again.
  for (PolygonCollider2D* c : weapon.GetComponentsInChildren<PolygonCollider2D>(true)) c->SetEnabled(false);
  weapon.transform().SetParent(&transform(), true);
  if (w) {
    w->desiredRotation = 0;
    w->rotate = false;
  }
  if (Shooter* shooter = Shooter::Instance()) shooter->CreateNewWeapon();
}

Routine FortuneZone::HitSequence(Ref<GameObject> weapon) {
  SetThrowInput(false);
  if (GamePlayManager* gpm = GamePlayManager::Instance()) gpm->piecesOnKnife += 1;
  FortuneWheel* w = wheel.Get();
  if (w && !w->gotAward) OnHit();
  if (weapon) CatchWeapon(*weapon);
  co_await WaitForSeconds(1);
  // Looked up again because the wheel may have been destroyed during the wait.
  w = wheel.Get();
  if (!w) co_return;
  w->ShowAwardPopup();
  w->StopRotation();
  SetThrowInput(false);
}
