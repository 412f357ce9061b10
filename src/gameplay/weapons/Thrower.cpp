/*
 * Throws an axe at a pressed screen point and settles what it hit. Thrower turns the point into
 * world space, creates a holder from the template and starts the axe in its first child. The axe
 * then runs its own routine: it flies, lands, cuts for a short time and reports a miss if it
 * touched nothing that counts. Trigger and collision callbacks handle bombs, bosses and walls
 * apart from that routine.
 */
#include "gameplay/weapons/Thrower.h"

#include "gameplay/level/LevelEvents.h"
#include "gameplay/boss/Boss.h"
#include "gameplay/level/GamePlayManager.h"
#include "gameplay/weapons/Shooter.h"
#include "platform/data/Prefab.h"
#include "platform/physics/Collision2D.h"
#include "platform/physics/PolygonCollider2D.h"
#include "platform/physics/Rigidbody2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteRenderer.h"

using namespace engine;

namespace {
const Vector3 kHolderShift{5, -1, 0};

Vector3 ToWorld(const Vector3& screen) {
  if (Camera* cam = Camera::main()) return cam->ScreenToWorldPoint(screen);
  return Camera::ScreenToWorld(Camera::DefaultView(), screen);
}
}  // namespace

void Thrower::Shoot(const Vector3& pos) {
  if (!weaponTemplate) {
    Log::Error("Thrower: no axe to throw (weaponTemplate is not set)");
    return;
  }
  Vector3 world = ToWorld(pos);
  GameObject* copy = Instantiate(weaponTemplate, nullptr, world + kHolderShift, Quaternion(1, 0, 0, 0));
  if (!copy) return;
  // Recorded before the axe is looked for, so DeleteAllWeapons also clears a holder that turns out
  // to have none.
  weapons.emplace_back(copy);
  Transform* first = copy->transform().childCount() > 0 ? copy->transform().GetChild(0) : nullptr;
  AxeWaepon* axe = first ? first->gameObject().GetComponent<AxeWaepon>() : nullptr;
  if (!axe) {
    Log::Error(Format("Thrower: {0} has no axe in its first child", copy->name()));
    return;
  }
  axe->Shootin(world);
}

void Thrower::DeleteAllWeapons() {
  for (auto& w : weapons) {
    // A holder may already be gone, for example after its axe hit a wall.
    if (w) Destroy(w.Get());
  }
  weapons.clear();
}

// Called from Start and from Shootin, because Thrower starts the flight right after creating the
// copy, when Start may not have run. Parts already set are kept.
void AxeWaepon::FindParts() {
  if (!wrapper) {
    if (Transform* parent = transform().parent()) wrapper = &parent->gameObject();
  }
  if (!collid) collid = GetComponent<PolygonCollider2D>();
}

void AxeWaepon::Start() { FindParts(); }

void AxeWaepon::Update() {
  if (!hitBoss) transform().Rotate({0, 0, kSpinPerFrame});
}

void AxeWaepon::Shootin(const Vector3& target) {
  FindParts();
  // Stops a flight still running, so that two routines never move the same axe.
  if (shooting) StopRoutine(shooting);
  shooting = StartRoutine(Flight(target, kFlightTime));
}

// The target is taken by value because the routine outlives the call, and Thrower::Shoot passes a
// local variable.
Routine AxeWaepon::Flight(Vector3 target, float duration) {
  const Vector2 from{pos.x, pos.y};
  const Vector2 to{target.x, target.y};
  for (float elapsed = 0; elapsed < duration; elapsed += Time::deltaTime()) {
    float k = elapsed / duration;
    // Halfway, at 0.15 of 0.3 seconds, k is 0.5: from (2,-1) to (4,3) the axe is at (3,1), and its
    // scale has shrunk from 3 to 2.
    Vector2 at = from + (to - from) * k;
    transform().SetPosition({at.x, at.y, 0});
    transform().SetLocalScale(Vector3(3) + (Vector3(1) - Vector3(3)) * k);
    co_await NextFrame();
  }
  // The blend stops a frame short of its end: land on the pressed point itself.
  transform().SetPosition({to.x, to.y, 0});
  transform().SetLocalScale(Vector3(1));
  // Switched on only at the landing point and off again after kCutTime, which limits the cut to
  // that moment.
  if (collid) collid->SetEnabled(true);
  Transform* parent = transform().parent();
  bool inBoss = parent && parent->gameObject().GetComponent<Boss>();
  if (SpriteRenderer* r = GetComponent<SpriteRenderer>()) r->sortingOrder = inBoss ? 0 : -9;
  co_await WaitForSeconds(kCutTime);
  if (collid) collid->SetEnabled(false);
  if (GamePlayManager* gm = GamePlayManager::Instance()) {
    // Judged after the cutting time, when pieceCount and hitBoss have had their chance to change.
    // An axe with neither costs one mishit; a bomb costs two.
    if (pieceCount == 0 && !hitBoss) gm->OnMishit(1);
    gm->CalculateProgressPercent();
  }
  LevelEvents::Of().updateUI.Raise();
}

void AxeWaepon::OnTriggerEnter2D(Collider2D& other) {
  if (other.CompareTag("Bomb")) {
    Destroy(&other.gameObject());
    Destroy(&gameObject());
    if (GamePlayManager* gm = GamePlayManager::Instance()) gm->OnMishit(2);
    LevelEvents::Of().updateUI.Raise();
    return;
  }
  if (Boss* boss = other.GetComponent<Boss>()) {
    boss->CatchWeapon(gameObject());
    // The boss holds the axe from here on, so its body is put to sleep and removed to keep physics
    // from moving it.
    if (Rigidbody2D* body = GetComponent<Rigidbody2D>()) {
      body->Sleep();
      Destroy(body);
    }
    if (Shooter* shooter = Shooter::Instance()) shooter->CreateNewWeapon();
    boss->OnTakeDamage();
  }
}

void AxeWaepon::OnCollisionEnter2D(Collision2D& collision) {
  // Destroys the holder and not just the axe, so no empty parent is left behind.
  if (collision.gameObject && collision.gameObject->CompareTag("Wall") && wrapper) Destroy(wrapper.Get());
}
